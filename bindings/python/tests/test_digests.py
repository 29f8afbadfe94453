"""Digests, HMAC, CMAC and PBKDF2 against the standard library and cryptography."""

import hashlib
import hmac as std_hmac
import threading

import pytest

import quelvor
from quelvor import QuelvorError

LENGTHS = [0, 1, 55, 56, 63, 64, 65, 111, 112, 127, 128, 129, 1000, 1 << 16]
HASHLIB = ["sha1", "sha224", "sha256", "sha384", "sha512", "md5"]


def message(n: int) -> bytes:
    return bytes((i * 131 + 7) & 0xFF for i in range(n))


@pytest.mark.parametrize("name", HASHLIB + ["ripemd160"])
def test_hash_agrees_with_hashlib(name):
    if name not in hashlib.algorithms_available:
        pytest.skip(f"hashlib has no {name} here")
    for n in LENGTHS:
        assert quelvor.hash(message(n), name) == hashlib.new(name, message(n)).digest(), (name, n)


def test_md2_known_answers():
    # RFC 1319's test suite.
    assert quelvor.hash(b"", "md2").hex() == "8350e5a3e24c153df2275c9f80692773"
    assert quelvor.hash(b"abc", "md2").hex() == "da853b0d3f88d99b30283a69e6ded6bb"


def test_hash_file(tmp_path):
    path = tmp_path / "data.bin"
    path.write_bytes(message(70000))
    assert quelvor.hash_file(path, "sha512") == hashlib.sha512(message(70000)).digest()
    with pytest.raises(QuelvorError) as e:
        quelvor.hash_file(tmp_path / "missing", "sha256")
    assert e.value.code == quelvor.OPEN_ERROR


@pytest.mark.parametrize("name", ["sha1", "sha256", "md5"])
def test_streaming_hash_every_split(name):
    data = message(300)
    want = hashlib.new(name, data)
    for split in (0, 1, 63, 64, 65, 299, 300):
        h = quelvor.new(name, data[:split])
        h.update(bytearray(data[split:]))
        assert h.digest() == want.digest()
        assert h.hexdigest() == want.hexdigest()        # asked again: the same
        assert (h.name, h.digest_size, h.block_size) == (want.name, want.digest_size, want.block_size)


def test_streaming_hash_rules():
    h = quelvor.sha256(b"abc")
    h.digest()
    with pytest.raises(ValueError):
        h.update(b"more")                               # the context is closed
    with pytest.raises(NotImplementedError):
        h.copy()
    with pytest.raises(ValueError):
        quelvor.new("sha512")                           # the library streams three digests only
    first = quelvor.sha1(b"a")
    second = quelvor.sha1(b"b")                         # one SHA-1 context per thread: ends the first
    with pytest.raises(QuelvorError) as e:
        first.update(b"c")
    assert e.value.code == quelvor.INVALID_HANDLE_ERROR
    assert second.digest() == hashlib.sha1(b"b").digest()


def test_stream_in_another_thread_raises():
    h = quelvor.sha256(b"abc")
    caught = []

    def use():
        try:
            h.update(b"x")
        except QuelvorError as e:
            caught.append(e)
    t = threading.Thread(target=use)
    t.start()
    t.join()
    assert len(caught) == 1 and caught[0].code == quelvor.INVALID_HANDLE_ERROR
    assert "thread" in str(caught[0])
    assert h.digest() == hashlib.sha256(b"abc").digest()   # untouched by the other thread


@pytest.mark.parametrize("name", HASHLIB)
def test_hmac_agrees_with_stdlib(name):
    for key_length in (0, 1, 20, 64, 65, 128, 129, 200):
        key = message(key_length)[::-1]
        for n in (0, 1, 100, 5000):
            assert quelvor.hmac(key, message(n), name) == std_hmac.new(key, message(n), name).digest()


def test_hmac_md2_refused():
    with pytest.raises(QuelvorError):
        quelvor.hmac(b"key", b"data", "md2")


def test_cmac_agrees_with_cryptography():
    cmac = pytest.importorskip("cryptography.hazmat.primitives.cmac")
    from cryptography.hazmat.primitives.ciphers import algorithms
    for key_length in (16, 24, 32):
        key = message(key_length)
        for n in (0, 1, 15, 16, 17, 64, 1000):
            c = cmac.CMAC(algorithms.AES(key))
            c.update(message(n))
            assert quelvor.cmac(key, message(n)) == c.finalize(), (key_length, n)
    key = bytes(range(1, 25))
    c = cmac.CMAC(algorithms.TripleDES(key))
    c.update(b"x" * 33)
    assert quelvor.cmac(key, b"x" * 33, "tdea") == c.finalize()


@pytest.mark.parametrize("key_length,cipher", [(15, "aes"), (33, "aes"), (16, "tdea"), (0, "aes")])
def test_cmac_wrong_key_length(key_length, cipher):
    with pytest.raises(QuelvorError) as e:
        quelvor.cmac(bytes(key_length), b"data", cipher)
    assert e.value.code == quelvor.BAD_KEY_LEN_ERROR


@pytest.mark.parametrize("name", ["sha1", "sha224", "sha256", "sha384", "sha512"])
def test_pbkdf2_agrees_with_hashlib(name):
    for password, salt, count, length in [(b"password", b"salt", 1, 20), ("pässwörd", b"\0salt", 1000, 65),
                                          (b"", b"s", 3, 1), (b"p" * 200, b"", 2, 100)]:
        want = hashlib.pbkdf2_hmac(name, password.encode() if isinstance(password, str) else password,
                                   salt, count, length)
        assert quelvor.pbkdf2(password, salt, count, length, name) == want


@pytest.mark.parametrize("length,algorithm,code", [(0, "sha256", "BAD_PARAM_ERROR"),
                                                   (16, "md5", "BAD_PARAM_ERROR")])
def test_pbkdf2_errors(length, algorithm, code):
    with pytest.raises(QuelvorError) as e:
        quelvor.pbkdf2(b"pw", b"salt", 10, length, algorithm)
    assert e.value.code == getattr(quelvor, code)
