#!/usr/bin/env python3
"""HMAC_DRBG with HMAC-SHA-1, written from the published algorithm with
Python's hmac module, independently of the library. Prints the vectors of
hmac_drbg.vec and the expected values of the library's health check."""
import hashlib
import hmac
import struct
import sys


def H(key, data):
    return hmac.new(key, data, hashlib.sha1).digest()


class Drbg:
    def __init__(self):
        self.key = bytes(20)
        self.value = bytes(20)
        self.counter = 0

    def update(self, data=b""):
        self.key = H(self.key, self.value + b"\x00" + data)
        self.value = H(self.key, self.value)
        if data:
            self.key = H(self.key, self.value + b"\x01" + data)
            self.value = H(self.key, self.value)

    def instantiate(self, entropy, nonce, pers):
        self.key = bytes(20)
        self.value = b"\x01" * 20
        self.update(entropy + struct.pack("<I", nonce) + pers)
        self.counter = 1

    def reseed(self, entropy, add=b""):
        self.update(entropy + add)
        self.counter = 1

    def generate(self, n, add=b""):
        a = add[:20]
        if a:
            self.update(a)
        out = b""
        while len(out) < n:
            self.value = H(self.key, self.value)
            out += self.value
        self.update(a)
        self.counter += 1
        return out[:n]


def hx(b):
    return b.hex().upper()


def steps():
    """Prints the health-check states step by step (state after each step)."""
    E = bytes(range(0x00, 0x14))
    N = 0x20212223
    P = bytes(range(0x40, 0x54))
    A = b"Now is the time "
    d = Drbg()
    d.instantiate(E, N, P)
    print("instantiate", hx(d.key), hx(d.value), d.counter)
    o = d.generate(14)
    print("generate", hx(d.key), hx(d.value), d.counter, hx(o))
    o = d.generate(14, A)
    print("generate A", hx(d.key), hx(d.value), d.counter, hx(o))
    d.reseed(E)
    print("reseed", hx(d.key), hx(d.value), d.counter)
    d.reseed(E, A)
    print("reseed A", hx(d.key), hx(d.value), d.counter)


def vectors():
    """Cases for tests: instantiate, then a list of reseeds and generates."""
    print("# HMAC_DRBG (HMAC-SHA-1) cases, computed by hmac_drbg.py beside this file")
    print("# with Python's hmac module. Each record instantiates with Entropy, Nonce")
    print("# and Pers, optionally reseeds with Reseed || ReseedAdd, then generates")
    print("# Out1 (with Add1) and Out2 (with Add2); Key and Value are the state at the end.")
    cases = [
        ("empty personalization, no inputs", bytes(range(20)), 0, b"", None, b"", 20, b"", 20, b""),
        ("one block, partial block", bytes(range(0x80, 0x94)), 1, b"p" * 20, None, b"", 1, b"", 39, b""),
        ("additional input of 25 bytes is cut to 20",
         bytes(20), 0xFFFFFFFF, bytes(range(20)), None, b"", 14, bytes(range(25)), 14, b"x"),
        ("reseed with 640 bytes and a 45-byte seed",
         bytes(range(40)), 7, b"", bytes(i & 0xFF for i in range(640)), bytes(range(100, 145)),
         41, b"", 60, b"Now is the time "),
        ("zero-length outputs", bytes(range(5, 25)), 12345, b"q", None, b"", 0, b"", 0, b"add"),
        ("a large request", bytes(range(60)), 99, b"", None, b"", 65536, b"", 3, b""),
    ]
    for (name, ent, nonce, pers, rs, rsadd, n1, a1, n2, a2) in cases:
        d = Drbg()
        d.instantiate(ent, nonce, pers)
        if rs is not None:
            d.reseed(rs, rsadd)
        o1 = d.generate(n1, a1)
        o2 = d.generate(n2, a2)
        print()
        print(f"# {name}")
        print(f"Entropy = {hx(ent)}")
        print(f"Nonce = {nonce}")
        print(f"Pers = {hx(pers)}")
        if rs is not None:
            print(f"Reseed = {hx(rs)}")
            print(f"ReseedAdd = {hx(rsadd)}")
        print(f"Add1 = {hx(a1)}")
        print(f"Len1 = {n1}")
        # long outputs are given by their SHA-1 only
        if n1 > 256:
            print(f"Out1Sha1 = {hx(hashlib.sha1(o1).digest())}")
        else:
            print(f"Out1 = {hx(o1)}")
        print(f"Add2 = {hx(a2)}")
        print(f"Len2 = {n2}")
        print(f"Out2 = {hx(o2)}")
        print(f"Key = {hx(d.key)}")
        print(f"Value = {hx(d.value)}")


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "health":
        steps()
    else:
        vectors()
