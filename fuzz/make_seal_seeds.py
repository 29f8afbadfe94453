#!/usr/bin/python3
# Writes the seeds of seal_open_fuzz into fuzz/corpus/seal_open_fuzz: files
# sealed under the target's fixed key, with the 64 KiB chunks seal writes and
# with 1 KiB chunks (which seal does not write but open reads), so that the
# fuzzer reaches several chunks in a small input; and one sealed under a
# password, which open -K refuses. Needs python3-cryptography.
import hashlib, hmac, os, pathlib, struct
from cryptography.hazmat.primitives.ciphers.aead import AESGCM

KEY = bytes(range(32))  # the key file of seal_open_fuzz.cpp
OUT = pathlib.Path(__file__).resolve().parent / "corpus" / "seal_open_fuzz"


def hm(key, msg):
    return hmac.new(key, msg, hashlib.sha256).digest()


def seal(plain, shift, password=None, count=1000):
    salt, prefix = os.urandom(16), os.urandom(7)
    if password is None:
        source, count, prk = 2, 0, hm(salt, KEY)
    else:
        source, prk = 1, hashlib.pbkdf2_hmac("sha256", password, salt, count, 32)
    payload = hm(prk, b"quelvor seal 1 payload key\x01")
    header_key = hm(prk, b"quelvor seal 1 header key\x01")
    h = b"QVSEAL" + bytes([1, 1, source, shift]) + struct.pack(">I", count) + salt + prefix
    h += hm(header_key, h)
    h += hashlib.sha256(h).digest()[:8]
    gcm, chunk, body, i = AESGCM(payload), 1 << shift, b"", 0
    for at in range(0, len(plain), chunk):
        body += gcm.encrypt(prefix + struct.pack(">IB", i, 0), plain[at:at + chunk], None)
        i += 1
    return h + body + gcm.encrypt(prefix + struct.pack(">IB", i, 1), b"", None)


def data(n):
    return bytes((i * 7 + 3) & 0xFF for i in range(n))


OUT.mkdir(parents=True, exist_ok=True)
seeds = {
    "empty": seal(b"", 16),
    "one-byte": seal(b"x", 16),
    "text": seal(b"The quick brown fox jumps over the lazy dog.\n", 16),
    "chunk-1k-empty": seal(b"", 10),
    "chunk-1k-short": seal(data(1023), 10),
    "chunk-1k-whole": seal(data(1024), 10),
    "chunk-1k-three": seal(data(2500), 10),
    "chunk-1k-four-whole": seal(data(4096), 10),
    "password": seal(b"secret", 16, password=b"password"),
}
for name, sealed in seeds.items():
    (OUT / name).write_bytes(sealed)
