#!/usr/bin/python3
"""A second reader and writer of sealed files, written from their description
in docs/file-formats.md alone, on Python's own hashlib and hmac and the
AES-GCM of the cryptography package.

  sealed_file.py open SEALED (-P PASSWORDFILE | -K KEYFILE) OUT
  sealed_file.py seal PLAIN (-P PASSWORDFILE [-c COUNT] | -K KEYFILE) [-s SHIFT] OUT

Exit status 0 done, 1 refused (the reason on standard error), 77 when the
cryptography package is missing.
"""
import hashlib
import hmac
import os
import struct
import sys

try:
    from cryptography.hazmat.primitives.ciphers.aead import AESGCM
    from cryptography.exceptions import InvalidTag
except ImportError:
    print("the cryptography package (python3-cryptography) is missing", file=sys.stderr)
    sys.exit(77)

MAGIC = b"QVSEAL"
HEADER = 77


def refuse(why):
    print("sealed_file.py: " + why, file=sys.stderr)
    sys.exit(1)


def secret(kind, name):
    data = open(name, "rb").read()
    if kind == "-P":
        return data.split(b"\n", 1)[0].removesuffix(b"\r")
    return bytes.fromhex(data.decode("ascii").strip())


def keys(source, salt, count, value):
    if source == 1:
        prk = hashlib.pbkdf2_hmac("sha256", value, salt, count, 32)
    else:
        prk = hmac.new(salt, value, hashlib.sha256).digest()
    payload = hmac.new(prk, b"quelvor seal 1 payload key\x01", hashlib.sha256).digest()
    header = hmac.new(prk, b"quelvor seal 1 header key\x01", hashlib.sha256).digest()
    return payload, header


def nonce(prefix, i, end):
    return prefix + struct.pack(">I", i) + (b"\x01" if end else b"\x00")


def open_file(data, kind, value):
    if data[:6] != MAGIC:
        refuse("not a sealed file")
    if len(data) < HEADER:
        refuse("cut inside the header")
    version, cipher, source, shift = data[6], data[7], data[8], data[9]
    if version != 1 or cipher != 1 or source not in (1, 2) or not 10 <= shift <= 24:
        refuse("a header field out of range")
    if hashlib.sha256(data[:69]).digest()[:8] != data[69:77]:
        refuse("the header is damaged")
    (count,) = struct.unpack(">I", data[10:14])
    if (source == 1) != (kind == "-P") or (source == 2 and count != 0) or (source == 1 and count == 0):
        refuse("the wrong kind of secret, or a bad count")
    salt, prefix = data[14:30], data[30:37]
    payload, header_key = keys(source, salt, count, value)
    if not hmac.compare_digest(hmac.new(header_key, data[:37], hashlib.sha256).digest(), data[37:69]):
        refuse("wrong password or key")
    gcm = AESGCM(payload)
    c = 1 << shift
    body = data[HEADER:]
    if len(body) < 16:
        refuse("no end chunk")
    k, r = divmod(len(body) - 16, c + 16)
    if 0 < r < 17:
        refuse("a body of impossible length")
    lengths = [c + 16] * k + ([r] if r else [])
    out, at = [], 0
    for i, n in enumerate(lengths):
        try:
            out.append(gcm.decrypt(nonce(prefix, i, False), body[at:at + n], None))
        except InvalidTag:
            refuse("chunk %d does not authenticate" % i)
        at += n
    try:
        gcm.decrypt(nonce(prefix, len(lengths), True), body[at:], None)
    except InvalidTag:
        refuse("the end chunk does not authenticate")
    return b"".join(out)


def seal_file(plain, kind, value, count, shift):
    source = 1 if kind == "-P" else 2
    if source == 2:
        count = 0
    salt, prefix = os.urandom(16), os.urandom(7)
    fields = MAGIC + bytes([1, 1, source, shift]) + struct.pack(">I", count) + salt + prefix
    payload, header_key = keys(source, salt, count, value)
    head = fields + hmac.new(header_key, fields, hashlib.sha256).digest()
    head += hashlib.sha256(head).digest()[:8]
    gcm = AESGCM(payload)
    c = 1 << shift
    chunks = [plain[at:at + c] for at in range(0, len(plain), c)]
    body = [gcm.encrypt(nonce(prefix, i, False), chunk, None) for i, chunk in enumerate(chunks)]
    body.append(gcm.encrypt(nonce(prefix, len(chunks), True), b"", None))
    return head + b"".join(body)


def main(argv):
    if len(argv) < 4 or argv[0] not in ("open", "seal"):
        refuse(__doc__)
    mode, name, out = argv[0], argv[1], argv[-1]
    opts = dict(zip(argv[2:-1:2], argv[3:-1:2]))
    kind = "-P" if "-P" in opts else "-K"
    value = secret(kind, opts[kind])
    data = open(name, "rb").read()
    if mode == "open":
        result = open_file(data, kind, value)
    else:
        result = seal_file(data, kind, value, int(opts.get("-c", "600000")), int(opts.get("-s", "16")))
    with open(out, "wb") as f:
        f.write(result)


main(sys.argv[1:])
