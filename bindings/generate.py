#!/usr/bin/env python3
"""Writes the raw binding layers from the public header's declarations.

Every function the header declares with QV_API (the same rule that makes the
Linux version script and the Windows .def file) becomes

  python/quelvor/_raw.py    its ctypes signature,
  dotnet/Quelvor/Native.g.cs  a [DllImport] declaration,
  vba/Quelvor.bas            a Declare PtrSafe Function line,

and every numeric #define a constant of each.  The files are committed;
the build writes them again into its own directory and a test compares.

  generate.py [--header FILE] [--out DIR]   write the layers under DIR
                                            (default: this directory)
  generate.py --check DIR                   write under DIR, compare with the
                                            committed files, fail if stale
  generate.py --names                       print the exported names, sorted
"""

import argparse
import difflib
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_HEADER = os.path.join(HERE, "..", "include", "quelvor.h")
OUTPUTS = {
    "python": os.path.join("python", "quelvor", "_raw.py"),
    "dotnet": os.path.join("dotnet", "Quelvor", "Native.g.cs"),
    "vba": os.path.join("vba", "Quelvor.bas"),
}

# The kinds of C types the interface uses.  A parameter of any other type
# stops the generator: a new type needs a decision for every language.
KINDS = {
    "int32_t": "i32",
    "uint32_t": "u32",
    "const char *": "text",        # a NUL-terminated input text
    "char *": "textbuf",           # a text output (or a text changed in place)
    "const unsigned char *": "bytes",
    "unsigned char *": "bytebuf",
    "const void *": "bytes",
    "void *": "bytebuf",
}


class Param:
    def __init__(self, ctype, name):
        self.ctype = ctype
        self.name = name
        self.kind = KINDS[ctype]
        if ctype == "void *" and name == "reserved":
            self.kind = "reserved"   # must be null; a bare pointer everywhere


class Function:
    def __init__(self, name, params, line):
        self.name = name
        self.params = params
        self.line = line


def strip_comments(text):
    # Comments become blanks of the same lines, so line numbers still hold.
    def blank(m):
        return re.sub(r"[^\n]", " ", m.group(0))
    text = re.sub(r"/\*.*?\*/", blank, text, flags=re.S)
    return re.sub(r"//[^\n]*", blank, text)


def parse(header):
    """The header's exported functions in order, and its numeric constants."""
    with open(header, encoding="utf-8") as f:
        raw = f.read()
    text = strip_comments(raw)
    functions, constants = [], []
    for m in re.finditer(r"^[ \t]*#[ \t]*define[ \t]+([A-Z][A-Z0-9_]*)[ \t]+(0[xX][0-9A-Fa-f]+|[0-9]+)[ \t]*$",
                         text, flags=re.M):
        constants.append((m.group(1), int(m.group(2), 0), m.group(2)))
    # A declaration starts its line with QV_API and runs to the semicolon;
    # whatever the macros expand to, the words between are the return type,
    # the name and the parameters, then optional trailing macros.
    for m in re.finditer(r"^[ \t]*QV_API\b([^;#]*);", text, flags=re.M):
        line = text.count("\n", 0, m.start()) + 1
        decl = " ".join(m.group(1).split())
        d = re.fullmatch(r"(?P<ret>[A-Za-z_][\w ]*?)\s*\b(?P<name>[A-Za-z_]\w*)\s*\((?P<params>[^()]*)\)"
                         r"(?P<tail>(?:\s*[A-Z_][A-Z0-9_]*(?:\([^()]*\))?)*)\s*", decl)
        if not d:
            sys.exit(f"{header}:{line}: cannot read the declaration: {decl}")
        # Upper-case words beside the type are macros (calling conventions and the like).
        ret = " ".join(w for w in d.group("ret").split() if not re.fullmatch(r"[A-Z_][A-Z0-9_]*", w))
        if ret != "int32_t":
            sys.exit(f"{header}:{line}: {d.group('name')} returns {d.group('ret')}, not int32_t")
        params = []
        plist = d.group("params").strip()
        if plist != "void":
            for p in plist.split(","):
                # "const unsigned char *data" -> "const unsigned char *", "data"
                words = p.replace("*", " * ").split()
                if len(words) < 2 or not re.fullmatch(r"[A-Za-z_]\w*", words[-1]) or words[-1] in ("const", "void"):
                    sys.exit(f"{header}:{line}: {d.group('name')}: the parameter '{p.strip()}' has no name")
                pname = words[-1]
                ctype = " ".join(words[:-1]).replace("* *", "**")
                if ctype not in KINDS:
                    sys.exit(f"{header}:{line}: {d.group('name')}: no binding for the type '{ctype}'")
                params.append(Param(ctype, pname))
        functions.append(Function(d.group("name"), params, line))
    if not functions:
        sys.exit(f"{header}: no exported functions found")
    names = [f.name for f in functions]
    dup = sorted({n for n in names if names.count(n) > 1})
    if dup:
        sys.exit(f"{header}: declared twice: {' '.join(dup)}")
    return functions, constants


BANNER = "Written by bindings/generate.py from include/quelvor.h; do not edit."


def python_layer(functions, constants):
    ctypes_of = {"i32": "c_int32", "u32": "c_uint32", "text": "c_char_p"}
    out = [f'"""The library\'s functions as ctypes signatures, and its constants.', "",
           BANNER + '"""', "",
           "from ctypes import c_char_p, c_int32, c_uint32, c_void_p", "",
           "# Every function returns int32_t; the argument types follow the header,",
           "# with every pointer but an input text a c_void_p.", "SIGNATURES = {"]
    for f in functions:
        args = ", ".join(ctypes_of.get(p.kind, "c_void_p") for p in f.params)
        if len(f.params) == 1:
            args += ","
        names = ", ".join(p.name for p in f.params) or "-"
        out.append(f'    "{f.name}": ({args}),  # {names}')
    out += ["}", "", "", "def bind(lib):",
            '    """Sets the result and argument types of every function of the loaded library."""',
            "    for name, argtypes in SIGNATURES.items():",
            "        function = getattr(lib, name)",
            "        function.restype = c_int32",
            "        function.argtypes = argtypes",
            "", ""]
    for name, _, literal in constants:
        out.append(f"{name} = {literal}")
    return "\n".join(out) + "\n"


def dotnet_layer(functions, constants):
    cs = {
        "i32": "int", "u32": "uint",
        "text": "[MarshalAs(UnmanagedType.LPStr)] string",
        "textbuf": "[MarshalAs(UnmanagedType.LPStr)] StringBuilder",
        "bytes": "[In] byte[]", "bytebuf": "[In, Out] byte[]", "reserved": "IntPtr",
    }
    keywords = {"string", "out", "in", "ref", "base", "params", "object", "checked", "fixed", "lock", "event"}
    out = ["// " + BANNER, "using System;", "using System.Runtime.InteropServices;", "using System.Text;", "",
           "namespace Quelvor", "{",
           "    /// <summary>The library's functions as it exports them, and its constants.</summary>",
           "    /// <remarks>Texts are ANSI; a text output is a StringBuilder with the capacity the",
           "    /// function needs; byte arrays are passed pinned, so outputs are written in place.</remarks>",
           "    public static partial class Native", "    {",
           "        /// <summary>quelvorlib.dll on Windows; Quelvor.dll.config maps it to libquelvor.so.4.</summary>",
           '        public const string Library = "quelvorlib";', ""]
    for name, value, literal in constants:
        ctype = "int" if value <= 0x7FFFFFFF else "uint"
        out.append(f"        public const {ctype} {name} = {literal};")
    out.append("")
    for f in functions:
        params = ", ".join(f"{cs[p.kind]} {'@' + p.name if p.name in keywords else p.name}" for p in f.params)
        out.append("        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, "
                   "CharSet = CharSet.Ansi, ExactSpelling = true)]")
        out.append(f"        public static extern int {f.name}({params});")
    out += ["    }", "}"]
    return "\n".join(out) + "\n"


# Words VBA reserves or gives a statement meaning: parameters so named get "_".
VBA_RESERVED = {"input", "output", "open", "close", "get", "put", "print", "write", "name", "line", "error",
                "string", "len", "hex", "text", "type", "data", "lock", "unlock", "seek", "mode"}


def vba_param(p):
    name = p.name + "_" if p.name.lower() in VBA_RESERVED else p.name
    if p.kind in ("i32", "u32"):
        return f"ByVal {name} As Long"
    if p.kind in ("text", "textbuf"):
        return f"ByVal {name} As String"
    return f"ByVal {name} As LongPtr"


def vba_layer(functions, constants):
    out = ['Attribute VB_Name = "Quelvor"',
           "' " + BANNER,
           "' The functions of quelvorlib.dll (64-bit Office: the DLL is x64 only).",
           "' 32-bit values are Long (an unsigned option word too); texts are String,",
           "' passed as ANSI (fill an output with String(n + 1, vbNullChar) first);",
           "' every other pointer is LongPtr: VarPtr(buffer(0)) for a Byte array, 0 for none.",
           "Option Explicit", ""]
    for name, value, literal in constants:
        if literal.lower().startswith("0x"):
            out.append(f"Public Const {name} As Long = &H{value:X}&")
        else:
            out.append(f"Public Const {name} As Long = {value}")
    out.append("")
    for f in functions:
        params = ", ".join(vba_param(p) for p in f.params)
        out.append(f'Public Declare PtrSafe Function {f.name} Lib "quelvorlib.dll" ({params}) As Long')
    # VBA reads modules with CR LF line ends.
    return "\r\n".join(out) + "\r\n"


def layers(header):
    functions, constants = parse(header)
    return {
        "python": python_layer(functions, constants),
        "dotnet": dotnet_layer(functions, constants),
        "vba": vba_layer(functions, constants),
    }


def write(out_dir, contents):
    for key, rel in OUTPUTS.items():
        path = os.path.join(out_dir, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        old = None
        if os.path.exists(path):
            with open(path, "rb") as f:
                old = f.read()
        data = contents[key].encode("utf-8")
        if old != data:   # unchanged files keep their time stamps
            with open(path, "wb") as f:
                f.write(data)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--header", default=DEFAULT_HEADER)
    ap.add_argument("--out", default=HERE)
    ap.add_argument("--check", metavar="DIR")
    ap.add_argument("--names", action="store_true")
    args = ap.parse_args()
    if args.names:
        for name in sorted(f.name for f in parse(args.header)[0]):
            print(name)
        return 0
    contents = layers(args.header)
    if not args.check:
        write(args.out, contents)
        return 0
    write(args.check, contents)
    stale = 0
    for key, rel in OUTPUTS.items():
        committed = os.path.join(HERE, rel)
        try:
            with open(committed, "rb") as f:
                have = f.read().decode("utf-8")
        except OSError:
            have = ""
        if have != contents[key]:
            stale += 1
            diff = difflib.unified_diff(have.splitlines(), contents[key].splitlines(),
                                        "bindings/" + rel, "from the header", lineterm="", n=1)
            print("\n".join(list(diff)[:40]))
    if stale:
        print(f"{stale} generated layer(s) differ from the header: run bindings/generate.py and commit",
              file=sys.stderr)
        return 1
    print(f"bindings: {len(OUTPUTS)} layers agree with the header")
    return 0


if __name__ == "__main__":
    sys.exit(main())
