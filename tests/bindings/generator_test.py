#!/usr/bin/env python3
"""The generator reads declarations however the header spells its macros,
and stops with a message at what it cannot bind."""

import os
import subprocess
import sys
import tempfile
import unittest

GENERATOR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bindings", "generate.py")
sys.dont_write_bytecode = True   # nothing written into the source tree
sys.path.insert(0, os.path.dirname(GENERATOR))
import generate  # noqa: E402


def parse(text):
    with tempfile.NamedTemporaryFile("w", suffix=".h", delete=False) as f:
        f.write(text)
    try:
        return generate.parse(f.name)
    finally:
        os.unlink(f.name)


def run(text):
    with tempfile.TemporaryDirectory() as d:
        header = os.path.join(d, "h.h")
        with open(header, "w") as f:
            f.write(text)
        return subprocess.run([sys.executable, GENERATOR, "--header", header, "--out", d],
                              capture_output=True, text=True)


class Declarations(unittest.TestCase):
    def test_spellings_of_the_macros(self):
        variants = [
            # dllimport on Windows, noexcept only from C++11 on, a calling convention, lines split
            "#if defined(_WIN32) && !defined(QUELVOR_STATIC)\n#  define QV_API __declspec(dllimport)\n#else\n"
            "#  define QV_API\n#endif\n#if __cplusplus >= 201103L\n#define QV_NOEXCEPT noexcept\n#endif\n"
            "QV_API int32_t QV_CALL SHA2_AddBytes(int32_t handle,\n        const unsigned char *data,\n"
            "        int32_t length) QV_NOEXCEPT;\n",
            "  QV_API int32_t SHA2_AddBytes(int32_t handle, const unsigned char* data, int32_t length);\n",
            "QV_API int32_t SHA2_AddBytes(int32_t handle, const unsigned char * data, int32_t length) QV_NOEXCEPT ;"
            " /* a comment (with parentheses); */\n",
        ]
        for text in variants:
            functions, _ = parse(text)
            self.assertEqual([f.name for f in functions], ["SHA2_AddBytes"], text)
            self.assertEqual([(p.ctype, p.name) for p in functions[0].params],
                             [("int32_t", "handle"), ("const unsigned char *", "data"), ("int32_t", "length")])

    def test_comments_defines_and_kinds(self):
        functions, constants = parse(
            "/* QV_API int32_t Commented(void); */\n#define OPT_A 0x10  /* hex */\n#define OPT_B 7\n"
            "#define NOT_A_NUMBER \"4.4.0\"\n// QV_API int32_t LineComment(void);\n"
            "QV_API int32_t F(void) QV_NOEXCEPT;\n"
            "QV_API int32_t G(char *out, const char *text, void *reserved, void *data, const void *in, uint32_t o);\n")
        self.assertEqual([f.name for f in functions], ["F", "G"])
        self.assertEqual(functions[0].params, [])
        self.assertEqual([p.kind for p in functions[1].params], ["textbuf", "text", "reserved", "bytebuf", "bytes", "u32"])
        self.assertEqual(constants, [("OPT_A", 16, "0x10"), ("OPT_B", 7, "7")])

    def test_what_cannot_be_bound_stops_the_generator(self):
        cases = [
            ("QV_API int32_t F(long x);\n", "no binding for the type 'long'"),
            ("QV_API int32_t F(int32_t);\n", "has no name"),
            ("QV_API void F(int32_t x);\n", "returns void"),
            ("QV_API int32_t F(int32_t x);\nQV_API int32_t F(int32_t y);\n", "declared twice"),
            ("int32_t NotExported(void);\n", "no exported functions"),
        ]
        for text, message in cases:
            r = run(text)
            self.assertNotEqual(r.returncode, 0, text)
            self.assertIn(message, r.stderr, text)


if __name__ == "__main__":
    unittest.main()
