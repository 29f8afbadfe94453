"""Quelvor for Python: the Quelvor cryptography library through ctypes.

    >>> import quelvor
    >>> quelvor.hash(b"abc", "sha256").hex()[:16]
    'ba7816bf8f01cfea'

Every function takes bytes-like inputs (bytes, bytearray, memoryview, ...)
without copying them and returns bytes.  A failure the library reports raises
QuelvorError with the library's code and text.  The streaming objects (hash
objects, cipher streams, GCM keys) hold one of the library's per-thread
contexts: they work in the thread that made them only, and a second one of
the same family in a thread ends the first.  The raw functions are
`quelvor.raw`, every one with its ctypes signature.
"""

from __future__ import annotations

import ctypes
import os
import threading
from typing import Optional, Tuple, Union

from . import _raw
from ._lib import (BytesLike, QuelvorError, ThreadBound, Buffer, check, count, error_text, finish, lib,
                   new_bytes, path_arg, ptr_value, text_arg)
from ._raw import *  # noqa: F401,F403  the library's constants (error codes, options)

# (hash is left out of *, which would hide the built-in of that name.)
__all__ = [
    "QuelvorError", "raw", "version", "library_version", "self_test", "error_text", "library_path",
    "hash_file", "new", "sha1", "sha256", "md5", "algorithms_available", "hmac", "cmac", "pbkdf2",
    "AES", "DES", "TDEA", "Blowfish", "gcm", "key_wrap", "key_unwrap",
    "random_bytes", "nonce", "random_number", "random_key", "seed_file_init", "update_seed_file",
    "random_test", "to_hex", "from_hex", "to_base64", "from_base64", "pad", "unpad",
    "crc32", "crc32_file", "compress", "decompress", "wipe", "wipe_file",
]

#: The loaded library: every exported function with its ctypes signature.
raw = lib
PathLike = Union[str, bytes, "os.PathLike[str]"]
__version__ = f"{_raw.QUELVOR_VERSION_MAJOR}.{_raw.QUELVOR_VERSION_MINOR}.{_raw.QUELVOR_VERSION_PATCH}"


# ---- The library itself -------------------------------------------------

def library_version() -> int:
    """API_Version(): 440 for 4.4.0."""
    return lib.API_Version()


def version() -> str:
    """The loaded library's version, "4.4.0"."""
    v = lib.API_Version()
    return f"{v // 100}.{v // 10 % 10}.{v % 10}"


def self_test() -> bool:
    """Reruns the library's power-up tests: True when all pass."""
    return lib.API_PowerUpTests(0) == 0


def library_path() -> str:
    """The full path of the library file that was loaded."""
    buf = ctypes.create_string_buffer(4097)
    n = count(lib.API_ModuleName(buf, 4096, 0), "API_ModuleName")
    return os.fsdecode(buf.raw[:n])


# ---- Digests ------------------------------------------------------------

_HASHES = {"sha1": (0, 20, 64), "md5": (1, 16, 64), "md2": (2, 16, 16), "sha256": (3, 32, 64),
           "sha384": (4, 48, 128), "sha512": (5, 64, 128), "sha224": (6, 28, 64),
           "ripemd160": (7, 20, 64), "rmd160": (7, 20, 64)}
algorithms_available = frozenset(n for n in _HASHES if n != "rmd160")


def _hash_option(name: str) -> Tuple[int, int, int]:
    try:
        return _HASHES[name.lower().replace("-", "").replace("_", "")]
    except KeyError:
        raise ValueError(f"unknown digest '{name}' (one of {', '.join(sorted(algorithms_available))})") from None


def hash(data: BytesLike, algorithm: str = "sha256") -> bytes:  # noqa: A001 (as hashlib names it)
    """The digest of data: sha1, sha224, sha256, sha384, sha512, md5, md2 or ripemd160."""
    option, size, _ = _hash_option(algorithm)
    out = ctypes.create_string_buffer(size)
    with Buffer(data) as d:
        n = count(lib.HASH_Bytes(out, size, d.ptr, d.len, option), "HASH_Bytes")
    return out.raw[:n]


def hash_file(path: PathLike, algorithm: str = "sha256") -> bytes:
    """The digest of a file's bytes."""
    option, size, _ = _hash_option(algorithm)
    out = ctypes.create_string_buffer(size)
    n = count(lib.HASH_File(out, size, path_arg(path), option), "HASH_File")
    return out.raw[:n]


_STREAMS = {"sha1": "SHA1", "sha256": "SHA2", "md5": "MD5"}


class Hash(ThreadBound):
    """A streaming digest with the interface of hashlib's objects (SHA-1,
    SHA-256 and MD5, the digests the library streams).

    The library keeps one context per family and thread: a second object of
    the same digest in one thread ends the first (its next call raises
    QuelvorError with INVALID_HANDLE_ERROR), and the object works only in the
    thread that made it.  digest() closes the context: it may be asked again,
    but nothing more may be added.  copy() is not offered, since the library
    cannot hold two contexts of a family in one thread.
    """

    def __init__(self, name: str, data: Optional[BytesLike] = None):
        super().__init__()
        key = name.lower().replace("-", "")
        if key not in _STREAMS:
            raise ValueError(f"the library streams sha1, sha256 and md5 only; use quelvor.hash() for {name}")
        self.name = key
        _, self.digest_size, self.block_size = _HASHES[key]
        self._family = _STREAMS[key]
        self._digest: Optional[bytes] = None
        self._handle = getattr(lib, self._family + "_Init")()
        if self._handle == 0:
            raise QuelvorError(_raw.MISC_ERROR, self._family + "_Init")
        if data is not None:
            self.update(data)

    def update(self, data: BytesLike) -> None:
        """Adds data to the message."""
        function = self._family + "_AddBytes"
        self._check_thread(function)
        if self._digest is not None:
            raise ValueError("the digest was taken: the context is closed")
        with Buffer(data) as d:
            check(getattr(lib, function)(self._handle, d.ptr, d.len), function)

    def digest(self) -> bytes:
        """The digest of the data added so far (closing the context)."""
        if self._digest is None:
            function = self._family + "_HexDigest"
            self._check_thread(function)
            out = ctypes.create_string_buffer(2 * self.digest_size + 1)
            check(getattr(lib, function)(out, self._handle), function)
            self._digest = bytes.fromhex(out.value.decode("ascii"))
        return self._digest

    def hexdigest(self) -> str:
        return self.digest().hex()

    def copy(self) -> "Hash":
        raise NotImplementedError("the library holds one context of a family per thread: no copy")

    def __del__(self) -> None:
        # Closes a context left open, when the object dies in its own thread.
        try:
            if self._digest is None and getattr(self, "_handle", 0):
                if threading.get_ident() == self._thread:
                    getattr(lib, self._family + "_Reset")(self._handle)
        except Exception:
            pass


def new(name: str, data: Optional[BytesLike] = None) -> Hash:
    """hashlib.new() for the streamed digests: sha1, sha256, md5."""
    return Hash(name, data)


def sha1(data: Optional[BytesLike] = None) -> Hash:
    return Hash("sha1", data)


def sha256(data: Optional[BytesLike] = None) -> Hash:
    return Hash("sha256", data)


def md5(data: Optional[BytesLike] = None) -> Hash:
    return Hash("md5", data)


# ---- MACs and key derivation ---------------------------------------------

def hmac(key: BytesLike, message: BytesLike, algorithm: str = "sha256") -> bytes:
    """HMAC of the message (any digest but md2)."""
    option, size, _ = _hash_option(algorithm)
    out = ctypes.create_string_buffer(size)
    with Buffer(message, what="message") as m, Buffer(key, what="key") as k:
        n = count(lib.MAC_Bytes(out, size, m.ptr, m.len, k.ptr, k.len, option), "MAC_Bytes")
    return out.raw[:n]


def cmac(key: BytesLike, message: BytesLike, cipher: str = "aes") -> bytes:
    """CMAC of the message: "aes" with a 16-, 24- or 32-byte key (a 16-byte
    tag), or "tdea" with a 24-byte Triple DES key (an 8-byte tag)."""
    with Buffer(key, what="key") as k:
        if cipher.lower() == "aes":
            option = {16: _raw.OPT_CMAC_AES128, 24: _raw.OPT_CMAC_AES192, 32: _raw.OPT_CMAC_AES256}.get(k.len)
            if option is None:
                raise QuelvorError(_raw.BAD_KEY_LEN_ERROR, "cmac", "an AES key is 16, 24 or 32 bytes")
        elif cipher.lower() in ("tdea", "3des", "des3"):
            option = _raw.OPT_CMAC_TDEA
        else:
            raise ValueError(f"unknown CMAC cipher '{cipher}' (aes or tdea)")
        out = ctypes.create_string_buffer(16)
        with Buffer(message, what="message") as m:
            n = count(lib.MAC_Bytes(out, 16, m.ptr, m.len, k.ptr, k.len, option), "MAC_Bytes")
    return out.raw[:n]


def pbkdf2(password: Union[str, BytesLike], salt: BytesLike, count: int, length: int,
           algorithm: str = "sha256") -> bytes:
    """PBKDF2 with HMAC-<algorithm> (sha1, sha224, sha256, sha384, sha512):
    `length` bytes of key from the password (a str is taken as UTF-8)."""
    option, _, _ = _hash_option(algorithm)
    if isinstance(password, str):
        password = password.encode("utf-8")
    if length <= 0:
        raise QuelvorError(_raw.BAD_PARAM_ERROR, "PBE_Kdf2", "the key length must be at least 1")
    out = ctypes.create_string_buffer(length)
    with Buffer(password, what="password") as p, Buffer(salt, what="salt") as s:
        check(lib.PBE_Kdf2(out, length, p.ptr, p.len, s.ptr, s.len, count, option), "PBE_Kdf2")
    key = out.raw
    lib.WIPE_Data(out, length)
    return key


# ---- Block ciphers --------------------------------------------------------

class _Cipher:
    """A block cipher under one key.  encrypt/decrypt take the mode ("ECB",
    "CBC", "CFB", "OFB" or "CTR") and the IV by name; ECB and CBC take whole
    blocks (see pad()), the others any length.  Streams come from
    encryptor()/decryptor()."""

    block_size = 16

    def __init__(self, key: BytesLike):
        self._key = bytes(key)
        self._check_key(len(self._key))

    def _check_key(self, n: int) -> None:
        raise NotImplementedError

    def _family(self) -> str:
        raise NotImplementedError

    def _key_args(self) -> tuple:
        return (self._key,)

    def _iv(self, mode: str, iv: Optional[BytesLike]) -> Optional[bytes]:
        if iv is None:
            return None
        iv = bytes(iv)
        if len(iv) != self.block_size:
            raise QuelvorError(_raw.BAD_IV_ERROR, self._family() + "_BytesMode",
                               f"the IV is {self.block_size} bytes, not {len(iv)}")
        return iv

    def _crypt(self, data: BytesLike, mode: str, iv: Optional[BytesLike], encrypt: int) -> bytes:
        function = self._family() + "_BytesMode"
        iv = self._iv(mode, iv)
        with Buffer(data) as d:
            out, ptr = new_bytes(d.len)
            check(getattr(lib, function)(ptr, d.ptr, d.len, *self._key_args(), encrypt, text_arg(mode, "mode"), iv),
                  function)
        return finish(out, d.len)

    def encrypt(self, data: BytesLike, *, mode: str, iv: Optional[BytesLike] = None) -> bytes:
        """The ciphertext of data (no padding is added)."""
        return self._crypt(data, mode, iv, 1)

    def decrypt(self, data: BytesLike, *, mode: str, iv: Optional[BytesLike] = None) -> bytes:
        """The plaintext of data (no padding is removed)."""
        return self._crypt(data, mode, iv, 0)

    def _file(self, output: PathLike, input: PathLike, mode: str, iv: Optional[BytesLike], encrypt: int) -> None:
        function = self._family() + "_File"
        check(getattr(lib, function)(path_arg(output), path_arg(input), *self._key_args(), encrypt,
                            text_arg(mode, "mode"), self._iv(mode, iv)), function)

    def encrypt_file(self, output: PathLike, input: PathLike, *, mode: str, iv: Optional[BytesLike] = None) -> None:
        """Encrypts a whole file, padded in ECB and CBC."""
        self._file(output, input, mode, iv, 1)

    def decrypt_file(self, output: PathLike, input: PathLike, *, mode: str, iv: Optional[BytesLike] = None) -> None:
        """Decrypts a whole file, removing the padding in ECB and CBC."""
        self._file(output, input, mode, iv, 0)

    def encryptor(self, *, mode: str, iv: Optional[BytesLike] = None) -> "CipherStream":
        return CipherStream(self, mode, iv, 1)

    def decryptor(self, *, mode: str, iv: Optional[BytesLike] = None) -> "CipherStream":
        return CipherStream(self, mode, iv, 0)


class CipherStream(ThreadBound):
    """Encryption or decryption over several calls (the library's Init,
    Update and Final), as cryptography's cipher contexts work: update() takes
    pieces of any length and returns the whole blocks done so far, the chain
    carried on; finalize() returns the rest (CFB, OFB and CTR: a last partial
    block; ECB and CBC must come out even, else BAD_LENGTH_ERROR) and wipes
    the context.  Usable as a context manager.  It belongs to the thread
    that made it, and a second stream of the family in that thread ends it."""

    def __init__(self, cipher: _Cipher, mode: str, iv: Optional[BytesLike], encrypt: int):
        super().__init__()
        self._family = cipher._family()
        self._block = cipher.block_size
        self._pending = b""
        init = self._family + "_Init"
        self._handle = getattr(lib, init)(*cipher._key_args(), encrypt, text_arg(mode, "mode"),
                                          cipher._iv(mode, iv))
        if self._handle == 0:
            raise QuelvorError(getattr(lib, self._family + "_InitError")(), init)
        self._partial_ok = mode[:3].upper() in ("CFB", "OFB", "CTR")

    def _transform(self, ptr: object, n: int) -> None:
        function = self._family + "_Update"
        self._check_thread(function)
        check(getattr(lib, function)(self._handle, ptr, n), function)

    def update(self, data: BytesLike) -> bytes:
        self._check_thread(self._family + "_Update")
        with Buffer(data) as d:
            pending = len(self._pending)
            whole = (pending + d.len) // self._block * self._block
            if whole == 0:                      # still less than a block
                self._pending += ctypes.string_at(d.addr, d.len)
                return b""
            out, ptr = new_bytes(whole)
            ctypes.memmove(ptr, self._pending, pending)
            ctypes.memmove(ptr_value(ptr) + pending, d.addr, whole - pending)
            self._transform(ptr, whole)
            used = whole - pending
            self._pending = ctypes.string_at(d.addr + used, d.len - used)
        return finish(out, whole)

    def update_into(self, buffer: Union[bytearray, memoryview]) -> None:
        """Transforms a writable buffer of whole blocks in place."""
        if self._pending:
            raise ValueError("a partial block is pending: use update()")
        with Buffer(buffer, writable=True) as b:
            if b.len % self._block and not self._partial_ok:
                raise QuelvorError(_raw.BAD_LENGTH_ERROR, self._family + "_Update")
            self._transform(b.ptr, b.len)

    def finalize(self) -> bytes:
        """The last bytes, and the context wiped."""
        if not self._handle:
            return b""
        function = self._family + "_Final"
        self._check_thread(function)
        rest = b""
        try:
            if self._pending:
                if not self._partial_ok:
                    raise QuelvorError(_raw.BAD_LENGTH_ERROR, self._family + "_Update",
                                       f"{len(self._pending)} bytes are left over: ECB and CBC take whole blocks")
                buf = ctypes.create_string_buffer(self._pending, len(self._pending))
                self._transform(buf, len(self._pending))
                rest = buf.raw
        finally:
            handle, self._handle, self._pending = self._handle, 0, b""
            check(getattr(lib, function)(handle), function)
        return rest

    def __enter__(self) -> "CipherStream":
        return self

    def __exit__(self, *exc) -> None:
        if self._handle:
            self.finalize()

    def __del__(self) -> None:
        # Wipes a context left open, when the object dies in its own thread.
        try:
            if getattr(self, "_handle", 0) and threading.get_ident() == self._thread:
                getattr(lib, self._family + "_Final")(self._handle)
        except Exception:
            pass


class AES(_Cipher):
    """AES with a 16-, 24- or 32-byte key; 16-byte blocks and IVs."""

    block_size = 16

    def _check_key(self, n: int) -> None:
        if n not in (16, 24, 32):
            raise QuelvorError(_raw.BAD_KEY_LEN_ERROR, "AES", f"an AES key is 16, 24 or 32 bytes, not {n}")

    def _family(self) -> str:
        return f"AES{8 * len(self._key)}"


class DES(_Cipher):
    """DES with an 8-byte key (weak keys are accepted: see DES_CheckKey)."""

    block_size = 8

    def _check_key(self, n: int) -> None:
        if n != 8:
            raise QuelvorError(_raw.BAD_KEY_LEN_ERROR, "DES", f"a DES key is 8 bytes, not {n}")

    def _family(self) -> str:
        return "DES"


class TDEA(_Cipher):
    """Triple DES with a 24-byte key K1 K2 K3 (K1 again as K3 for two keys)."""

    block_size = 8

    def _check_key(self, n: int) -> None:
        if n != 24:
            raise QuelvorError(_raw.BAD_KEY_LEN_ERROR, "TDEA", f"a Triple DES key is 24 bytes, not {n}")

    def _family(self) -> str:
        return "TDEA"


class Blowfish(_Cipher):
    """Blowfish with a key of 1 to 56 bytes; 8-byte blocks and IVs."""

    block_size = 8

    def _check_key(self, n: int) -> None:
        if not 1 <= n <= 56:
            raise QuelvorError(_raw.BAD_KEY_LEN_ERROR, "BLF", f"a Blowfish key is 1 to 56 bytes, not {n}")

    def _family(self) -> str:
        return "BLF"

    def _key_args(self) -> tuple:
        return (self._key, len(self._key))


# ---- AES-GCM ---------------------------------------------------------------

class _Gcm:
    """AES-GCM with 16-, 24- or 32-byte keys: gcm.encrypt() gives the
    ciphertext and the tag, gcm.decrypt() the plaintext or raises QuelvorError
    (DECRYPT_ERROR) for a wrong tag.  Never use an IV twice under one key."""

    def encrypt(self, key: BytesLike, iv: BytesLike, plaintext: BytesLike, aad: Optional[BytesLike] = None,
                tag_length: int = 16) -> Tuple[bytes, bytes]:
        """The ciphertext (as long as the plaintext) and the tag (tag_length
        bytes, 4 to 16; shorter tags weaken authentication)."""
        tag = ctypes.create_string_buffer(max(tag_length, 1))
        with Buffer(plaintext, what="plaintext") as p, Buffer(key, what="key") as k, \
                Buffer(iv, what="iv") as v, Buffer(aad or b"", what="aad") as a:
            out, ptr = new_bytes(p.len)
            rc = lib.GCM_Encrypt(ptr if p.len else None, p.len, tag, tag_length, p.ptr, p.len, k.ptr, k.len,
                                 v.ptr, v.len, a.ptr, a.len, 0)
            if rc != 0:
                raise QuelvorError(rc, "GCM_Encrypt")
        return finish(out, p.len), tag.raw[:min(tag_length, 16)]

    def decrypt(self, key: BytesLike, iv: BytesLike, ciphertext: BytesLike, tag: BytesLike,
                aad: Optional[BytesLike] = None) -> bytes:
        with Buffer(ciphertext, what="ciphertext") as c, Buffer(key, what="key") as k, \
                Buffer(iv, what="iv") as v, Buffer(aad or b"", what="aad") as a, Buffer(tag, what="tag") as t:
            out, ptr = new_bytes(c.len)
            rc = lib.GCM_Decrypt(ptr if c.len else None, c.len, c.ptr, c.len, k.ptr, k.len, v.ptr, v.len,
                                 a.ptr, a.len, t.ptr, t.len, 0)
            if rc != 0:
                raise QuelvorError(rc, "GCM_Decrypt")
        return finish(out, c.len)

    def key(self, key: BytesLike) -> "GcmKey":
        """A key prepared once for many messages (in the calling thread)."""
        return GcmKey(key)


class GcmKey(ThreadBound):
    """An AES-GCM key prepared for many messages (GCM_InitKey): the calling
    thread's one GCM key, ended by the next one it prepares or by close()."""

    def __init__(self, key: BytesLike):
        super().__init__()
        with Buffer(key, what="key") as k:
            self._handle = lib.GCM_InitKey(k.ptr, k.len, 0)
        if self._handle == 0:
            raise QuelvorError(lib.API_ErrorCode(), "GCM_InitKey")

    def encrypt(self, iv: BytesLike, plaintext: BytesLike, aad: Optional[BytesLike] = None,
                tag_length: int = 16) -> Tuple[bytes, bytes]:
        self._check_thread("GCM_NextEncrypt")
        tag = ctypes.create_string_buffer(max(tag_length, 1))
        with Buffer(plaintext) as p, Buffer(iv) as v, Buffer(aad or b"") as a:
            out, ptr = new_bytes(p.len)
            rc = lib.GCM_NextEncrypt(self._handle, ptr if p.len else None, p.len, tag, tag_length, p.ptr, p.len,
                                     v.ptr, v.len, a.ptr, a.len)
            if rc != 0:
                raise QuelvorError(rc, "GCM_NextEncrypt")
        return finish(out, p.len), tag.raw[:min(tag_length, 16)]

    def decrypt(self, iv: BytesLike, ciphertext: BytesLike, tag: BytesLike,
                aad: Optional[BytesLike] = None) -> bytes:
        self._check_thread("GCM_NextDecrypt")
        with Buffer(ciphertext) as c, Buffer(iv) as v, Buffer(aad or b"") as a, Buffer(tag) as t:
            out, ptr = new_bytes(c.len)
            rc = lib.GCM_NextDecrypt(self._handle, ptr if c.len else None, c.len, c.ptr, c.len, v.ptr, v.len,
                                     a.ptr, a.len, t.ptr, t.len)
            if rc != 0:
                raise QuelvorError(rc, "GCM_NextDecrypt")
        return finish(out, c.len)

    def close(self) -> None:
        if self._handle:
            self._check_thread("GCM_FinishKey")
            handle, self._handle = self._handle, 0
            check(lib.GCM_FinishKey(handle), "GCM_FinishKey")

    def __enter__(self) -> "GcmKey":
        return self

    def __exit__(self, *exc) -> None:
        self.close()

    def __del__(self) -> None:
        try:
            if getattr(self, "_handle", 0) and threading.get_ident() == self._thread:
                lib.GCM_FinishKey(self._handle)
        except Exception:
            pass


gcm = _Gcm()


# ---- Key wrap --------------------------------------------------------------

def _wrap_option(kek_length: int, algorithm: Optional[str]) -> int:
    if algorithm is not None and algorithm.lower() in ("tdea", "3des", "des3"):
        return _raw.CIPHER_OPT_TDEA
    if algorithm is not None and algorithm.lower() != "aes":
        raise ValueError(f"unknown key-wrap algorithm '{algorithm}' (aes or tdea)")
    return {16: _raw.CIPHER_OPT_AES128, 24: _raw.CIPHER_OPT_AES192, 32: _raw.CIPHER_OPT_AES256}.get(
        kek_length, _raw.CIPHER_OPT_AES128)


def _wrap(function: str, data: BytesLike, kek: BytesLike, algorithm: Optional[str]) -> bytes:
    with Buffer(data) as d, Buffer(kek, what="kek") as k:
        option = _wrap_option(k.len, algorithm)
        f = getattr(lib, function)
        need = count(f(None, 0, d.ptr, d.len, k.ptr, k.len, option), function)
        out = ctypes.create_string_buffer(max(need, 1))
        n = count(f(out, need, d.ptr, d.len, k.ptr, k.len, option), function)
    result = out.raw[:n]
    lib.WIPE_Data(out, len(out))
    return result


def key_wrap(key_data: BytesLike, kek: BytesLike, algorithm: Optional[str] = None) -> bytes:
    """Wraps key data under a key-encryption key: AES (RFC 3394, chosen by the
    KEK's length, 16, 24 or 32 bytes) or "tdea" (RFC 3217, a 24-byte KEK)."""
    return _wrap("CIPHER_KeyWrap", key_data, kek, algorithm)


def key_unwrap(wrapped: BytesLike, kek: BytesLike, algorithm: Optional[str] = None) -> bytes:
    """Unwraps and checks wrapped key data: QuelvorError (DECRYPT_ERROR) when
    it was not wrapped under this KEK."""
    return _wrap("CIPHER_KeyUnwrap", wrapped, kek, algorithm)


# ---- Random numbers ----------------------------------------------------------

_RNG_MAX = 65536


def random_bytes(n: int, seed: Optional[BytesLike] = None) -> bytes:
    """n bytes from the calling thread's generator (a seed, if given, is mixed in)."""
    if n < 0:
        raise QuelvorError(_raw.BAD_PARAM_ERROR, "RNG_KeyBytes", "a negative count")
    out, ptr = new_bytes(n)
    with Buffer(b"" if seed is None else seed, what="seed") as s:
        for offset in range(0, n, _RNG_MAX):
            part = min(_RNG_MAX, n - offset)
            check(lib.RNG_KeyBytes(ctypes.c_void_p(ptr_value(ptr) + offset), part,
                                   s.ptr if seed is not None else None, s.len), "RNG_KeyBytes")
    return finish(out, n)


def nonce(n: int) -> bytes:
    """n bytes for a nonce or an IV."""
    if n < 0 or n > _RNG_MAX:
        raise QuelvorError(_raw.BAD_PARAM_ERROR if n < 0 else _raw.PRNG_ERR_TOOBIG, "RNG_NonceData")
    out = ctypes.create_string_buffer(max(n, 1))
    check(lib.RNG_NonceData(out, n), "RNG_NonceData")
    return out.raw[:n]


def random_number(lower: int, upper: int) -> int:
    """A uniform integer in [lower, upper] (lower when upper <= lower)."""
    return lib.RNG_Number(lower, upper)


def random_key(n: int, des: bool = False) -> bytes:
    """A random key of n bytes; with des=True a DES or Triple DES key (odd
    parity, no weak or semi-weak part)."""
    out = ctypes.create_string_buffer(max(n, 1))
    check(lib.RNG_KeyGenerate(out, n, None, None, _raw.RNG_OPT_DES_KEY if des else 0), "RNG_KeyGenerate")
    key = out.raw[:n]
    lib.WIPE_Data(out, len(out))
    return key


def seed_file_init(path: PathLike) -> None:
    """Reseeds the thread's generator from a seed file of 64 bytes and leaves
    fresh output in it."""
    count(lib.RNG_Initialize(path_arg(path), 0), "RNG_Initialize")


def update_seed_file(path: PathLike) -> None:
    """Reseeds from the seed file and rewrites it with fresh output."""
    count(lib.RNG_UpdateSeedFile(path_arg(path), 0), "RNG_UpdateSeedFile")


def random_test(report_file: Optional[PathLike] = None) -> bool:
    """The FIPS 140-2 statistical tests on 20000 fresh bits: True when they
    pass; with a file name, a report of them is written there."""
    rc = count(lib.RNG_Test(path_arg(report_file) if report_file is not None else None), "RNG_Test")
    return rc == 0


# ---- Hex, Base64, padding ----------------------------------------------------

def to_hex(data: BytesLike) -> str:
    """Upper-case hex of the bytes."""
    with Buffer(data) as d:
        out = ctypes.create_string_buffer(2 * d.len + 1)
        n = count(lib.CNV_HexStrFromBytes(out, 2 * d.len, d.ptr, d.len), "CNV_HexStrFromBytes")
    return out.raw[:n].decode("ascii")


def _decode(function: str, text: Union[str, bytes]) -> bytes:
    t = text_arg(text)
    f = getattr(lib, function)
    need = count(f(None, 0, t), function)
    out = ctypes.create_string_buffer(max(need, 1))
    n = count(f(out, need, t), function)
    return out.raw[:n]


def from_hex(text: Union[str, bytes]) -> bytes:
    """The bytes of a hex text (characters other than hex digits are skipped)."""
    return _decode("CNV_BytesFromHexStr", text)


def to_base64(data: BytesLike) -> str:
    with Buffer(data) as d:
        size = 4 * ((d.len + 2) // 3)
        out = ctypes.create_string_buffer(size + 1)
        n = count(lib.CNV_B64StrFromBytes(out, size, d.ptr, d.len), "CNV_B64StrFromBytes")
    return out.raw[:n].decode("ascii")


def from_base64(text: Union[str, bytes]) -> bytes:
    return _decode("CNV_BytesFromB64Str", text)


def pad(data: BytesLike, block_size: int = 16) -> bytes:
    """PKCS #5/#7 padding to a block of 8 or 16 bytes (1 to block_size bytes added)."""
    with Buffer(data) as d:
        size = d.len + block_size
        out, ptr = new_bytes(size)
        n = count(lib.PAD_BytesBlock(ptr, size, d.ptr, d.len, block_size, 0), "PAD_BytesBlock")
    return finish(out, n)


def unpad(data: BytesLike, block_size: int = 16) -> bytes:
    """Checks and removes PKCS #5/#7 padding: QuelvorError (DECRYPT_ERROR) if it is not padding."""
    with Buffer(data) as d:
        out, ptr = new_bytes(max(d.len, 1))
        n = count(lib.PAD_UnpadBytes(ptr, max(d.len, 1), d.ptr, d.len, block_size, 0), "PAD_UnpadBytes")
    return finish(out, n)


# ---- CRC-32 and zlib -----------------------------------------------------------

def crc32(data: BytesLike) -> int:
    """CRC-32 as zlib.crc32 gives it (unsigned)."""
    with Buffer(data) as d:
        return lib.CRC_Bytes(d.ptr, d.len, 0) & 0xFFFFFFFF


def crc32_file(path: PathLike) -> int:
    """CRC-32 of a file's bytes (0 for a file that cannot be opened)."""
    return lib.CRC_File(path_arg(path), 0) & 0xFFFFFFFF


def compress(data: BytesLike) -> bytes:
    """zlib format at the default level (zlib.compress reads it)."""
    with Buffer(data) as d:
        # zlib's bound for one call: the data cannot grow by more.
        size = d.len + (d.len >> 12) + (d.len >> 14) + (d.len >> 25) + 13
        out, ptr = new_bytes(size)
        n = count(lib.ZLIB_Deflate(ptr, size, d.ptr, d.len), "ZLIB_Deflate")
    return finish(out, n)


def decompress(data: BytesLike, size: int) -> bytes:
    """Decompresses zlib data of `size` bytes uncompressed (the library must be
    told): QuelvorError SHORT_BUF_ERROR when it is larger."""
    with Buffer(data) as d:
        out, ptr = new_bytes(max(size, 1))
        n = count(lib.ZLIB_Inflate(ptr, size, d.ptr, d.len), "ZLIB_Inflate")
    return finish(out, n)


# ---- Wiping ----------------------------------------------------------------------

def wipe(buffer: Union[bytearray, memoryview]) -> None:
    """Zeroes a writable buffer (bytearray, writable memoryview, ctypes array)."""
    with Buffer(buffer, writable=True, what="buffer") as b:
        if b.len:
            check(lib.WIPE_Data(b.ptr, b.len), "WIPE_Data")


def wipe_file(path: PathLike) -> None:
    """Overwrites a file seven times, verifies, then deletes it."""
    check(lib.WIPE_File(path_arg(path), 0), "WIPE_File")
