"""Block ciphers, AES-GCM and key wrap against cryptography, and their errors."""

import threading
import warnings

import pytest

import quelvor
from quelvor import QuelvorError

crypto = pytest.importorskip("cryptography.hazmat.primitives.ciphers")
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes  # noqa: E402

warnings.filterwarnings("ignore", message=".*deprecated.*")

FAMILIES = [  # (our class, key length, cryptography's algorithm)
    (quelvor.AES, 16, algorithms.AES), (quelvor.AES, 24, algorithms.AES), (quelvor.AES, 32, algorithms.AES),
    (quelvor.DES, 8, algorithms.TripleDES),           # an 8-byte key is single DES there
    (quelvor.TDEA, 24, algorithms.TripleDES),
    (quelvor.Blowfish, 16, algorithms.Blowfish), (quelvor.Blowfish, 56, algorithms.Blowfish),
]
MODES = {"ECB": lambda iv: modes.ECB(), "CBC": modes.CBC, "CFB": modes.CFB, "OFB": modes.OFB, "CTR": modes.CTR}


def pattern(n, seed=1):
    return bytes((i * 37 + seed * 101) & 0xFF for i in range(n))


def reference(algorithm, key, mode, iv, data, encrypt):
    if mode == "CTR" and algorithm.block_size == 64:
        # cryptography has no CTR for 8-byte blocks: the counter blocks (the
        # whole block a big-endian counter) through ECB, xored on.
        counters = b"".join(((int.from_bytes(iv, "big") + i) % 2**64).to_bytes(8, "big")
                            for i in range((len(data) + 7) // 8))
        stream = reference(algorithm, key, "ECB", None, counters, True)
        return bytes(a ^ b for a, b in zip(data, stream))
    c = Cipher(algorithm(key), MODES[mode](iv))
    op = c.encryptor() if encrypt else c.decryptor()
    return op.update(data) + op.finalize()


@pytest.mark.parametrize("family,key_length,algorithm", FAMILIES, ids=lambda v: getattr(v, "__name__", str(v)))
@pytest.mark.parametrize("mode", list(MODES))
def test_cipher_agrees_with_cryptography(family, key_length, algorithm, mode):
    key = pattern(key_length, 3)
    block = family.block_size
    iv = None if mode == "ECB" else pattern(block, 5)
    cipher = family(key)
    lengths = [0, block, 4 * block] + ([] if mode in ("ECB", "CBC") else [1, block + 3, 1000])
    for n in lengths:
        plain = pattern(n)
        ct = cipher.encrypt(plain, mode=mode, iv=iv)
        assert ct == reference(algorithm, key, mode, iv, plain, True), n
        assert cipher.decrypt(ct, mode=mode, iv=iv) == plain
    # A stream in pieces gives what one call gives (pieces of whole blocks in ECB and CBC).
    plain = pattern(10 * block)
    if mode not in ("ECB", "CBC"):
        plain += b"tail"                               # a last partial block
    for pieces in ([len(plain)], [1, 2 * block + 5, 0, block - 1, len(plain)], [3] * len(plain)):
        stream, out, offset = cipher.encryptor(mode=mode, iv=iv), b"", 0
        for size in pieces:
            out += stream.update(memoryview(plain)[offset:offset + size])
            offset += size
        out += stream.finalize()
        assert out == cipher.encrypt(plain, mode=mode, iv=iv), pieces
    with cipher.decryptor(mode=mode, iv=iv) as stream:
        buf = bytearray(out)
        stream.update_into(buf)
        assert stream.finalize() == b""
    assert bytes(buf) == plain


@pytest.mark.parametrize("family,key_length", [(quelvor.AES, 32), (quelvor.TDEA, 24), (quelvor.Blowfish, 10)])
def test_cipher_files(tmp_path, family, key_length):
    cipher = family(pattern(key_length))
    iv = pattern(family.block_size, 9)
    src, enc, dec = tmp_path / "in", tmp_path / "enc", tmp_path / "dec"
    src.write_bytes(pattern(5000))
    cipher.encrypt_file(enc, src, mode="CBC", iv=iv)
    data = enc.read_bytes()
    assert data == cipher.encrypt(quelvor.pad(pattern(5000), family.block_size), mode="CBC", iv=iv)
    cipher.decrypt_file(dec, enc, mode="CBC", iv=iv)
    assert dec.read_bytes() == pattern(5000)
    with pytest.raises(QuelvorError) as e:
        cipher.encrypt_file(tmp_path / "x", tmp_path / "missing", mode="CBC", iv=iv)
    assert e.value.code == quelvor.OPEN_ERROR


@pytest.mark.parametrize("call,code", [
    (lambda: quelvor.AES(bytes(15)), "BAD_KEY_LEN_ERROR"),
    (lambda: quelvor.DES(bytes(16)), "BAD_KEY_LEN_ERROR"),
    (lambda: quelvor.Blowfish(bytes(57)), "BAD_KEY_LEN_ERROR"),
    (lambda: quelvor.AES(bytes(16)).encrypt(bytes(17), mode="ECB"), "BAD_LENGTH_ERROR"),
    (lambda: quelvor.TDEA(bytes(24)).encrypt(bytes(12), mode="CBC", iv=bytes(8)), "BAD_LENGTH_ERROR"),
    (lambda: quelvor.AES(bytes(16)).encrypt(bytes(16), mode="XTS", iv=bytes(16)), "BAD_MODE_ERROR"),
    (lambda: quelvor.AES(bytes(16)).encrypt(bytes(16), mode="CBC"), "BAD_IV_ERROR"),
    (lambda: quelvor.AES(bytes(16)).encrypt(bytes(16), mode="CBC", iv=bytes(8)), "BAD_IV_ERROR"),
    (lambda: quelvor.AES(bytes(16)).encryptor(mode="foo"), "BAD_MODE_ERROR"),
    (lambda: quelvor.DES(bytes(8)).encryptor(mode="OFB"), "BAD_IV_ERROR"),
])
def test_cipher_errors(call, code):
    with pytest.raises(QuelvorError) as e:
        call()
    assert e.value.code == getattr(quelvor, code)
    assert e.value.text == quelvor.error_text(e.value.code) != ""


def test_cipher_stream_thread_rule_and_one_context_per_thread():
    aes = quelvor.AES(bytes(16))
    stream = aes.encryptor(mode="CTR", iv=bytes(16))
    errors = []
    t = threading.Thread(target=lambda: errors.append(pytest.raises(QuelvorError, stream.update, b"abc").value))
    t.start()
    t.join()
    assert errors[0].code == quelvor.INVALID_HANDLE_ERROR
    first = stream.update(b"abc" * 6)                  # one whole block out, two bytes kept
    # An AES-256 stream in this thread ends the AES-128 one: the context is shared by the AES families.
    other = quelvor.AES(bytes(32)).encryptor(mode="ECB")
    with pytest.raises(QuelvorError) as e:
        stream.update(b"def" * 6)
    assert e.value.code == quelvor.INVALID_HANDLE_ERROR
    other.finalize()
    assert first == aes.encrypt(b"abc" * 6, mode="CTR", iv=bytes(16))[:16]
    with pytest.raises(QuelvorError):
        other.update(bytes(16))                        # finalized


def test_gcm_agrees_with_cryptography():
    aead = pytest.importorskip("cryptography.hazmat.primitives.ciphers.aead")
    for key_length in (16, 24, 32):
        key = pattern(key_length, 7)
        for iv_length, n, aad in [(12, 0, b"aad"), (12, 1, b""), (12, 1000, b"header"), (16, 33, b""),
                                  (1, 17, b"x" * 100)]:
            iv, plain = pattern(iv_length, 2), pattern(n)
            ct, tag = quelvor.gcm.encrypt(key, iv, plain, aad)
            if iv_length >= 8:   # cryptography accepts IVs of 8 bytes and more
                assert ct + tag == aead.AESGCM(key).encrypt(iv, plain, aad or None)
            assert quelvor.gcm.decrypt(key, iv, ct, tag, aad) == plain


def test_gcm_refuses_what_changed():
    key, iv, aad = bytes(range(32)), bytes(12), b"header"
    ct, tag = quelvor.gcm.encrypt(key, iv, b"attack at dawn", aad, tag_length=12)
    assert len(tag) == 12
    changed = [(bytes([ct[0] ^ 1]) + ct[1:], tag, aad), (ct, bytes([tag[0] ^ 0x80]) + tag[1:], aad),
               (ct, tag, b"Header"), (ct[:-1], tag, aad), (ct, tag, None)]
    for c, t, a in changed:
        with pytest.raises(QuelvorError) as e:
            quelvor.gcm.decrypt(key, iv, c, t, a)
        assert e.value.code == quelvor.DECRYPT_ERROR
    # A tag checked on its first bytes only is the caller's choice; under 4 bytes it is refused.
    assert quelvor.gcm.decrypt(key, iv, ct, tag[:8], aad) == b"attack at dawn"
    with pytest.raises(QuelvorError) as e:
        quelvor.gcm.decrypt(key, iv, ct, tag[:3], aad)
    assert e.value.code == quelvor.SHORT_BUF_ERROR
    with pytest.raises(QuelvorError) as e:
        quelvor.gcm.encrypt(bytes(20), iv, b"x")
    assert e.value.code == quelvor.BAD_KEY_LEN_ERROR
    with pytest.raises(QuelvorError) as e:
        quelvor.gcm.encrypt(key, b"", b"x")
    assert e.value.code == quelvor.BAD_IV_ERROR


def test_gcm_key_for_many_messages():
    key = pattern(16)
    with quelvor.gcm.key(key) as k:
        for i in range(5):
            iv = i.to_bytes(12, "big")
            ct, tag = k.encrypt(iv, pattern(100 + i), b"n")
            assert (ct, tag) == quelvor.gcm.encrypt(key, iv, pattern(100 + i), b"n")
            assert k.decrypt(iv, ct, tag, b"n") == pattern(100 + i)
        errors = []
        t = threading.Thread(target=lambda: errors.append(pytest.raises(QuelvorError, k.encrypt, iv, b"x").value))
        t.start()
        t.join()
        assert errors[0].code == quelvor.INVALID_HANDLE_ERROR
        with pytest.raises(QuelvorError) as e:
            k.decrypt(iv, ct, bytes(16), b"n")
        assert e.value.code == quelvor.DECRYPT_ERROR


def test_key_wrap_agrees_with_cryptography():
    keywrap = pytest.importorskip("cryptography.hazmat.primitives.keywrap")
    for kek_length in (16, 24, 32):
        kek = pattern(kek_length, 4)
        for n in (16, 24, 32, 64):
            key = pattern(n, 8)
            wrapped = quelvor.key_wrap(key, kek)
            assert wrapped == keywrap.aes_key_wrap(kek, key)
            assert quelvor.key_unwrap(wrapped, kek) == key
    kek = pattern(24)
    a, b = quelvor.key_wrap(pattern(24, 3), kek, "tdea"), quelvor.key_wrap(pattern(24, 3), kek, "tdea")
    assert len(a) == 40 and a != b                     # a fresh IV for each wrap
    assert quelvor.key_unwrap(a, kek, "tdea") == quelvor.key_unwrap(b, kek, "tdea") == pattern(24, 3)


@pytest.mark.parametrize("call,code", [
    (lambda: quelvor.key_unwrap(bytes(24), bytes(16)), "DECRYPT_ERROR"),
    (lambda: quelvor.key_wrap(bytes(20), bytes(16)), "BAD_LENGTH_ERROR"),
    (lambda: quelvor.key_wrap(bytes(16), bytes(20)), "BAD_KEY_LEN_ERROR"),
    (lambda: quelvor.key_unwrap(bytes(39), bytes(24), "tdea"), "BAD_LENGTH_ERROR"),
])
def test_key_wrap_errors(call, code):
    with pytest.raises(QuelvorError) as e:
        call()
    assert e.value.code == getattr(quelvor, code)
