"""Random numbers, encodings, padding, CRC, zlib, wiping, and how inputs are passed."""

import base64
import binascii
import os
import subprocess
import sys
import threading
import tracemalloc
import zlib

import pytest

import quelvor
from quelvor import QuelvorError


def test_random_bytes_and_numbers():
    a, b = quelvor.random_bytes(32), quelvor.random_bytes(32)
    assert len(a) == 32 and a != b
    assert len(quelvor.random_bytes(200000)) == 200000       # more than one call of the library
    assert quelvor.random_bytes(0) == b""
    assert len(quelvor.random_bytes(16, seed=b"extra input")) == 16
    assert len(quelvor.nonce(12)) == 12
    values = {quelvor.random_number(-3, 3) for _ in range(500)}
    assert values == set(range(-3, 4))
    assert quelvor.random_number(5, 5) == 5
    assert quelvor.random_number(7, 1) == 7                  # lower when upper <= lower
    key = quelvor.random_key(24, des=True)
    assert all(bin(x).count("1") % 2 == 1 for x in key)      # odd parity
    with pytest.raises(QuelvorError) as e:
        quelvor.random_bytes(-1)
    assert e.value.code == quelvor.BAD_PARAM_ERROR


def test_random_in_threads_differ():
    out = []
    threads = [threading.Thread(target=lambda: out.append(quelvor.random_bytes(32))) for _ in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert len(set(out)) == 4


def test_seed_files_and_statistical_test(tmp_path):
    seed = tmp_path / "seed.dat"
    seed.write_bytes(os.urandom(64))
    quelvor.seed_file_init(seed)
    before = seed.read_bytes()
    quelvor.update_seed_file(seed)
    after = seed.read_bytes()
    assert len(after) == 64 and after != before
    short = tmp_path / "short.dat"
    short.write_bytes(bytes(10))
    with pytest.raises(QuelvorError) as e:
        quelvor.seed_file_init(short)
    assert e.value.code == quelvor.PRNG_ERR_FILE_READ
    report = tmp_path / "report.txt"
    assert quelvor.random_test(report) is True
    assert report.stat().st_size > 5000                      # the 20000-bit sample in hex
    assert quelvor.random_test() is True


@pytest.mark.parametrize("n", [0, 1, 2, 3, 4, 57, 1000])
def test_hex_and_base64_agree_with_binascii(n):
    data = os.urandom(n)
    assert quelvor.to_hex(data) == binascii.hexlify(data).decode().upper()
    assert quelvor.from_hex(quelvor.to_hex(data)) == data
    assert quelvor.from_hex(quelvor.to_hex(data).lower()) == data
    assert quelvor.to_base64(data) == base64.b64encode(data).decode()
    assert quelvor.from_base64(base64.b64encode(data)) == data


def test_decoders_skip_other_characters():
    assert quelvor.from_hex("DE:AD be-ef") == bytes.fromhex("deadbeef")
    assert quelvor.from_base64("YW\r\nJj") == b"abc"
    with pytest.raises(ValueError):
        quelvor.from_hex("00\0" + "11")                      # a NUL would end the text early


@pytest.mark.parametrize("block", [8, 16])
def test_padding_agrees_with_cryptography(block):
    padding = pytest.importorskip("cryptography.hazmat.primitives.padding")
    for n in range(0, 3 * block + 1):
        data = os.urandom(n)
        p = padding.PKCS7(8 * block).padder()
        padded = quelvor.pad(data, block)
        assert padded == p.update(data) + p.finalize()
        assert quelvor.unpad(padded, block) == data


@pytest.mark.parametrize("data,block,code", [
    (bytes(16), 16, "DECRYPT_ERROR"),                        # a last byte of 0
    (b"\x01" * 15 + b"\x11", 16, "DECRYPT_ERROR"),           # above the block
    (b"abcd\x01\x02\x03\x03", 8, "DECRYPT_ERROR"),           # unequal padding bytes
    (b"", 16, "BAD_LENGTH_ERROR"), (bytes(15), 16, "BAD_LENGTH_ERROR"),
    (b"\x04" * 4, 4, "BAD_BLK_LEN_ERROR"),
])
def test_unpad_errors(data, block, code):
    with pytest.raises(QuelvorError) as e:
        quelvor.unpad(data, block)
    assert e.value.code == getattr(quelvor, code)


def test_crc_and_zlib_agree_with_zlib(tmp_path):
    for n in (0, 1, 100, 100000):
        data = os.urandom(n // 2) + bytes(n - n // 2)
        assert quelvor.crc32(data) == zlib.crc32(data)
        packed = quelvor.compress(data)
        assert zlib.decompress(packed) == data
        assert quelvor.decompress(zlib.compress(data, 9), n) == data
    path = tmp_path / "f"
    path.write_bytes(b"123456789")
    assert quelvor.crc32_file(path) == 0xCBF43926
    with pytest.raises(QuelvorError) as e:
        quelvor.decompress(zlib.compress(b"x" * 1000), 999)  # the length must be known
    assert e.value.code == quelvor.SHORT_BUF_ERROR


def test_wipe(tmp_path):
    secret = bytearray(b"secret key bytes")
    quelvor.wipe(secret)
    assert secret == bytearray(16)
    view = bytearray(b"abcdef")
    quelvor.wipe(memoryview(view)[2:4])
    assert view == bytearray(b"ab\0\0ef")
    with pytest.raises(TypeError):
        quelvor.wipe(b"immutable")
    path = tmp_path / "secret.txt"
    path.write_bytes(b"x" * 5000)
    quelvor.wipe_file(path)
    assert not path.exists()
    with pytest.raises(QuelvorError) as e:
        quelvor.wipe_file(path)
    assert e.value.code == quelvor.OPEN_ERROR


def test_errors_carry_code_and_library_text():
    with pytest.raises(QuelvorError) as e:
        quelvor.AES(bytes(16)).encrypt(bytes(5), mode="CBC", iv=bytes(16))
    err = e.value
    assert err.code == quelvor.BAD_LENGTH_ERROR == 9
    assert err.text.endswith("(BAD_LENGTH_ERROR)")
    assert err.text in str(err) and "AES128_BytesMode" in str(err)
    assert quelvor.error_text(quelvor.SELFTEST_FAILED_CODE) == ""     # a code without text
    assert QuelvorError(-18).code == 18


BYTES_LIKE = [bytes, bytearray, memoryview, lambda b: memoryview(bytearray(b)),
              lambda b: memoryview(b"xx" + b + b"yy")[2:-2],               # a slice, no copy
              lambda b: memoryview(bytes(x for c in b for x in (c, 0)))[::2]]  # not contiguous: copied


@pytest.mark.parametrize("kind", BYTES_LIKE, ids=["bytes", "bytearray", "memoryview", "mv-bytearray",
                                                  "mv-slice", "mv-strided"])
def test_bytes_like_inputs(kind):
    data = bytes(range(48))
    key, iv = bytes(range(16)), bytes(16)
    assert quelvor.hash(kind(data)) == quelvor.hash(data)
    assert quelvor.hmac(kind(key), kind(data)) == quelvor.hmac(key, data)
    assert quelvor.AES(kind(key)).encrypt(kind(data), mode="CBC", iv=kind(iv)) == \
        quelvor.AES(key).encrypt(data, mode="CBC", iv=iv)
    assert quelvor.gcm.encrypt(kind(key), kind(iv[:12]), kind(data), kind(b"aad")) == \
        quelvor.gcm.encrypt(key, iv[:12], data, b"aad")
    assert quelvor.crc32(kind(data)) == zlib.crc32(data)
    assert quelvor.sha256(kind(data)).digest() == quelvor.hash(data)
    with pytest.raises(TypeError):
        quelvor.hash("text")                                 # str is not bytes


def test_large_inputs_are_not_copied():
    size = 16 << 20
    data = bytearray(size)
    view = memoryview(data)[1:]                              # a view: hashed in place
    tracemalloc.start()
    try:
        quelvor.hash(view, "sha256")
        quelvor.crc32(view)
        quelvor.sha1(view).digest()
        _, peak = tracemalloc.get_traced_memory()
        assert peak < size // 8, peak                        # no copy of the input
        tracemalloc.reset_peak()
        out = quelvor.AES(bytes(16)).encrypt(view, mode="CTR", iv=bytes(16))
        ct, tag = quelvor.gcm.encrypt(bytes(16), bytes(12), data)
        _, peak = tracemalloc.get_traced_memory()
        assert len(out) == size - 1 and len(ct) == size
        assert peak < 2 * size + size // 8, peak             # the two results, written once each
    finally:
        tracemalloc.stop()


def test_version_and_self_test_command():
    header = os.path.join(os.path.dirname(__file__), "..", "..", "..", "include", "quelvor.h")
    with open(os.path.join(os.path.dirname(__file__), "..", "pyproject.toml")) as f:
        assert f'version = "{quelvor.__version__}"' in f.read()
    assert quelvor.version() == quelvor.__version__
    assert quelvor.library_version() == quelvor.QUELVOR_VERSION_NUMBER
    if os.path.exists(header):
        assert f'#define QUELVOR_VERSION_STRING "{quelvor.__version__}"' in open(header).read()
    assert quelvor.self_test()
    run = subprocess.run([sys.executable, "-m", "quelvor"], capture_output=True, text=True,
                         cwd=os.path.join(os.path.dirname(__file__), ".."))
    assert run.returncode == 0, run.stderr
    assert f"library {quelvor.version()}" in run.stdout and "self-tests: passed" in run.stdout
