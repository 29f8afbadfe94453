#!/usr/bin/env python3
"""Writes cmac.vec to standard output, every tag computed with Python's
cryptography package."""
import sys
from cryptography.hazmat.primitives.cmac import CMAC
from cryptography.hazmat.primitives.ciphers import algorithms
from cryptography.hazmat.decrepit.ciphers.algorithms import TripleDES
M = bytes.fromhex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710")
keys = [("AES-128","2b7e151628aed2a6abf7158809cf4f3c",[0,16,40,64],[1,15,17,31,33,63]),
        ("AES-192","8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",[0,16,40,64],[15,17]),
        ("AES-256","603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",[0,16,40,64],[15,17]),
        ("TDEA","8aa83bf8cbda10620bc1bf19fbb6cd58bc313d4a371ca8b5",[0,8,20,32],[1,7,9,15,16,17])]
out = ["# CMAC test vectors. Each section is one key; Msg is a prefix of the 64-byte",
"# example message of SP 800-38B Appendix D (also the SP 800-38A plaintext).",
"# The records marked 'published' are the Appendix D examples (D.1 AES-128, D.2",
"# AES-192, D.3 AES-256, D.4 three-key Triple DES); the others sit one byte on",
"# either side of a block edge (K1 against K2 with the 0x80 padding) and were",
"# computed by cmac.py beside this file with Python's cryptography package",
"# (OpenSSL's CMAC).",""]
for name,k,pub,extra in keys:
    out.append("[%s]"%name)
    alg = lambda: TripleDES(bytes.fromhex(k)) if name=="TDEA" else algorithms.AES(bytes.fromhex(k))
    for n in sorted(pub+extra):
        c = CMAC(alg()); c.update(M[:n]); t=c.finalize().hex()
        out.append("# %d byte%s%s"%(n, "" if n==1 else "s", ", published" if n in pub else ""))
        out.append("Key = "+k)
        out.append("Msg = "+(M[:n].hex() if n else "\"\""))
        out.append("Mac = "+t)
        out.append("")
sys.stdout.write("\n".join(out))
