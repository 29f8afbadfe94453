"""Loading the library, its errors, and passing Python buffers to it."""

from __future__ import annotations

import ctypes
import os
import sys
import threading
from typing import Iterator, List, Optional, Tuple, Union

from . import _raw

BytesLike = Union[bytes, bytearray, memoryview]

LIBRARY_NAME = "quelvorlib.dll" if sys.platform == "win32" else "libquelvor.so.4"


def candidates() -> List[str]:
    """Where the library is looked for, in order: QUELVOR_LIBRARY (alone, when
    set), the package's own directory, then the system's search path."""
    env = os.environ.get("QUELVOR_LIBRARY")
    if env:
        return [env]
    return [os.path.join(os.path.dirname(os.path.abspath(__file__)), LIBRARY_NAME), LIBRARY_NAME]


def load() -> ctypes.CDLL:
    tried = []
    for path in candidates():
        if os.sep in path and not os.path.exists(path):
            tried.append(f"{path}: no such file")
            continue
        try:
            lib = ctypes.CDLL(path)
        except OSError as e:
            tried.append(f"{path}: {e}")
            continue
        try:
            _raw.bind(lib)
        except AttributeError as e:
            raise ImportError(f"quelvor: {path} lacks a function of this package's version: {e}") from None
        if lib.API_Version() // 100 != _raw.QUELVOR_VERSION_MAJOR:
            raise ImportError(f"quelvor: {path} is version {lib.API_Version()}, this package needs "
                              f"{_raw.QUELVOR_VERSION_MAJOR}.x")
        return lib
    raise ImportError("quelvor: cannot load the library (set QUELVOR_LIBRARY to its path):\n  " +
                      "\n  ".join(tried))


lib = load()


class QuelvorError(Exception):
    """A failure the library reported: `code` is its error code (positive) and
    `text` the library's own text for it (API_ErrorLookup), "" for a code
    without one."""

    def __init__(self, code: int, function: str = "", detail: str = ""):
        self.code = abs(int(code))
        self.function = function
        self.text = error_text(self.code)
        message = detail or self.text or f"error {self.code}"
        super().__init__(f"{function}: {message}" if function else message)


def error_text(code: int) -> str:
    """The library's text for an error code: "<message> (<NAME>)", or ""."""
    buf = ctypes.create_string_buffer(256)
    n = lib.API_ErrorLookup(buf, 255, int(code))
    return buf.value.decode("ascii", "replace") if n > 0 else ""


def check(rc: int, function: str) -> int:
    """For functions that return 0 or a positive error code."""
    if rc != 0:
        raise QuelvorError(rc, function)
    return rc


def count(rc: int, function: str) -> int:
    """For functions that return a count or a negated error code."""
    if rc < 0:
        raise QuelvorError(-rc, function)
    return rc


def text_arg(value: Union[str, bytes], what: str = "text") -> bytes:
    """A text argument as the library reads it: bytes, NUL-terminated by ctypes."""
    if isinstance(value, str):
        value = value.encode("utf-8")
    elif not isinstance(value, bytes):
        value = bytes(value)
    if b"\0" in value:
        raise ValueError(f"{what} contains a NUL character")
    return value


def path_arg(path: Union[str, bytes, "os.PathLike[str]"]) -> bytes:
    return text_arg(os.fsencode(path), "file name")


# ---- Buffers -----------------------------------------------------------
# Inputs reach the library without a copy: bytes by their own storage, any
# other contiguous buffer (bytearray, memoryview, array, mmap) through the
# buffer protocol.  Only a non-contiguous view is copied, once.

class _PyBuffer(ctypes.Structure):
    _fields_ = [("buf", ctypes.c_void_p), ("obj", ctypes.c_void_p), ("len", ctypes.c_ssize_t),
                ("itemsize", ctypes.c_ssize_t), ("readonly", ctypes.c_int), ("ndim", ctypes.c_int),
                ("format", ctypes.c_char_p), ("shape", ctypes.c_void_p), ("strides", ctypes.c_void_p),
                ("suboffsets", ctypes.c_void_p), ("internal", ctypes.c_void_p)]


_api = getattr(ctypes, "pythonapi", None)
if _api is not None:
    _api.PyObject_GetBuffer.argtypes = [ctypes.py_object, ctypes.POINTER(_PyBuffer), ctypes.c_int]
    _api.PyObject_GetBuffer.restype = ctypes.c_int
    _api.PyBuffer_Release.argtypes = [ctypes.POINTER(_PyBuffer)]
    _api.PyBuffer_Release.restype = None
    _api.PyBytes_FromStringAndSize.argtypes = [ctypes.c_void_p, ctypes.c_ssize_t]
    _api.PyBytes_FromStringAndSize.restype = ctypes.py_object
    _api.PyBytes_AsString.argtypes = [ctypes.py_object]
    _api.PyBytes_AsString.restype = ctypes.c_void_p

_PyBUF_SIMPLE, _PyBUF_WRITABLE = 0, 1
INT32_MAX = 0x7FFFFFFF


class Buffer:
    """A bytes-like object held open for one call: `.ptr` and `.len`."""

    __slots__ = ("ptr", "len", "_view", "_keep")

    @property
    def addr(self) -> int:
        """The address of the first byte."""
        if isinstance(self.ptr, int):
            return self.ptr
        if isinstance(self.ptr, bytes):
            return ctypes.cast(ctypes.c_char_p(self.ptr), ctypes.c_void_p).value
        return ctypes.addressof(self.ptr)

    def __init__(self, data: BytesLike, writable: bool = False, what: str = "data"):
        self._view = None
        self._keep = data
        if isinstance(data, str):
            raise TypeError(f"{what}: a bytes-like object is required, not str")
        if isinstance(data, bytes) and not writable:
            self.ptr, self.len = data, len(data)
            return
        if _api is not None:
            view = _PyBuffer()
            try:
                _api.PyObject_GetBuffer(data, ctypes.byref(view), _PyBUF_WRITABLE if writable else _PyBUF_SIMPLE)
            except BufferError:
                if writable:
                    raise TypeError(f"{what}: a writable contiguous buffer is required") from None
                view = None
            except TypeError:
                raise TypeError(f"{what}: a bytes-like object is required, not {type(data).__name__}") from None
            if view is not None:
                self._view = view
                self.ptr, self.len = view.buf, view.len
                return
        if writable:
            arr = (ctypes.c_char * memoryview(data).nbytes).from_buffer(data)
            self._keep, self.ptr, self.len = arr, arr, len(arr)
            return
        copy = memoryview(data).tobytes()   # a non-contiguous view: the one copy
        self._keep, self.ptr, self.len = copy, copy, len(copy)

    def __enter__(self) -> "Buffer":
        if self.len > INT32_MAX:
            self.close()
            raise ValueError("data longer than 2**31 - 1 bytes")
        return self

    def __exit__(self, *exc) -> None:
        self.close()

    def close(self) -> None:
        if self._view is not None:
            _api.PyBuffer_Release(ctypes.byref(self._view))
            self._view = None
        self._keep = None


def new_bytes(n: int) -> Tuple[bytes, object]:
    """A fresh bytes object of n bytes for the library to fill, and the address
    to pass it by; no other copy of it is made.  (It must be filled before
    anything else sees it.)"""
    if n >= 2 and _api is not None:
        out = _api.PyBytes_FromStringAndSize(None, n)
        return out, _api.PyBytes_AsString(out)
    buf = ctypes.create_string_buffer(max(n, 1))
    return buf, buf


def finish(out: object, n: int) -> bytes:
    """The first n bytes of what new_bytes gave, as bytes."""
    if isinstance(out, bytes):
        return out if len(out) == n else out[:n]
    return out.raw[:n]


def ptr_value(ptr: object) -> int:
    """The address that new_bytes gave, as a number (for offsets into it)."""
    return ptr if isinstance(ptr, int) else ctypes.addressof(ptr)


def chunks(n: int, size: int) -> Iterator[Tuple[int, int]]:
    offset = 0
    while offset < n:
        yield offset, min(size, n - offset)
        offset += size


class ThreadBound:
    """An object over one of the library's per-thread contexts: it works in
    the thread that made it, and raises QuelvorError (INVALID_HANDLE_ERROR)
    in any other before the library is called."""

    def __init__(self) -> None:
        self._thread = threading.get_ident()

    def _check_thread(self, function: str) -> None:
        if threading.get_ident() != self._thread:
            raise QuelvorError(_raw.INVALID_HANDLE_ERROR, function,
                               "this object belongs to the thread that made it; the library keeps "
                               "its context per thread (make one in each thread)")


def optional_buffer(data: Optional[BytesLike], what: str) -> Buffer:
    return Buffer(b"" if data is None else data, what=what)
