#!/usr/bin/env python3
"""Checks the committed binding layers against the header, read on its own
here (not with the generator's code): every export appears in each layer,
once, with as many arguments as the header gives it, each of the right kind:
a 32-bit value where the header has int32_t or uint32_t, a pointer-sized one
where it has a pointer, a text where it has char.

  check_layers.py HEADER BINDINGS_DIR
"""

import os
import re
import sys


def header_functions(path):
    text = re.sub(r"/\*.*?\*/", " ", open(path, encoding="utf-8").read(), flags=re.S)
    out = {}
    for m in re.finditer(r"^\s*QV_API\b([^;]*);", text, flags=re.M):
        decl = " ".join(m.group(1).split())
        name, params = re.search(r"(\w+)\s*\(([^()]*)\)", decl).groups()
        kinds = []
        for p in params.split(","):
            p = p.strip()
            if p == "void":
                continue
            if "*" not in p:
                kinds.append("u32" if p.startswith("uint32_t") else "i32")
            elif re.match(r"(const )?char\b", p):
                kinds.append("text")
            elif p.startswith("void") and p.endswith("reserved"):
                kinds.append("reserved")
            else:
                kinds.append("pointer")
        out[name] = kinds
    return out


def split_args(s):
    s = s.strip()
    return [a.strip() for a in s.split(",")] if s else []


def vba_functions(path):
    raw = open(path, "rb").read()
    problems = []
    if b"\n" in raw.replace(b"\r\n", b""):
        problems.append("Quelvor.bas: a line does not end in CR LF")
    # VBA names ignore case: two that differ only in case do not load.
    seen = {}
    for name in re.findall(r"^Public (?:Const|Declare PtrSafe Function) (\w+)", raw.decode("ascii"), flags=re.M):
        if name.lower() in seen:
            problems.append(f"Quelvor.bas: {name} and {seen[name.lower()]} are one name to VBA")
        seen[name.lower()] = name
    found = {}
    for line in raw.decode("ascii").split("\r\n"):
        if "Declare" not in line:
            continue
        m = re.fullmatch(r'Public Declare PtrSafe Function (\w+) Lib "quelvorlib\.dll" \((.*)\) As Long', line)
        if not m:
            problems.append(f"Quelvor.bas: not a 64-bit declaration returning Long: {line}")
            continue
        kinds = []
        for a in split_args(m.group(2)):
            am = re.fullmatch(r"ByVal [A-Za-z]\w* As (Long|LongPtr|String)", a)
            kinds.append({"Long": "32", "LongPtr": "ptr", "String": "text"}[am.group(1)] if am else "?" + a)
        found.setdefault(m.group(1), []).append(kinds)
    return found, problems


def dotnet_functions(path):
    lines = open(path, encoding="utf-8").read().splitlines()
    found = {}
    for i, line in enumerate(lines):
        m = re.fullmatch(r"\s*public static extern int (\w+)\((.*)\);", line)
        if not m:
            continue
        if not re.fullmatch(r"\s*\[DllImport\(Library, CallingConvention = CallingConvention\.Cdecl.*\)\]",
                            lines[i - 1]):
            found.setdefault(m.group(1), []).append(["no Cdecl DllImport"])
            continue
        kinds = []
        for a in split_args(re.sub(r"\[(?:In|Out|MarshalAs)[^\[\]]*\]\s*", "", m.group(2))):
            t = a.split()[0]
            kinds.append({"int": "i32", "uint": "u32", "string": "text", "StringBuilder": "text",
                          "byte[]": "ptr", "IntPtr": "ptr"}.get(t, "?" + t))
        found.setdefault(m.group(1), []).append(kinds)
    return found


def python_functions(path):
    import ctypes
    import runpy
    raw = runpy.run_path(os.path.join(path, "python", "quelvor", "_raw.py"))
    names = {ctypes.c_int32: "i32", ctypes.c_uint32: "u32", ctypes.c_char_p: "text", ctypes.c_void_p: "ptr"}
    return {n: [[names.get(t, "?") for t in args]] for n, args in raw["SIGNATURES"].items()}


def expect(kinds, layer):
    if layer == "vba":
        return ["32" if k in ("i32", "u32") else "text" if k == "text" else "ptr" for k in kinds]
    if layer == "python":   # char * outputs are buffers: c_void_p
        return [k if k in ("i32", "u32") else "ptr" for k in kinds]
    return [k if k in ("i32", "u32", "text") else "ptr" for k in kinds]


def compare(header, found, layer, problems):
    for name in sorted(set(header) - set(found)):
        problems.append(f"{layer}: {name} is missing")
    for name in sorted(set(found) - set(header)):
        problems.append(f"{layer}: {name} is not in the header")
    for name in sorted(set(header) & set(found)):
        if len(found[name]) != 1:
            problems.append(f"{layer}: {name} is declared {len(found[name])} times")
        want = expect(header[name], layer)
        got = found[name][0]
        if layer == "python":   # an input text is a c_char_p, any other pointer a c_void_p
            got = ["ptr" if k == "text" else k for k in got]
        if got != want:
            problems.append(f"{layer}: {name}({', '.join(got)}), the header has ({', '.join(want)})")


def main():
    header, bindings = sys.argv[1], sys.argv[2]
    functions = header_functions(header)
    problems = []
    vba, vba_problems = vba_functions(os.path.join(bindings, "vba", "Quelvor.bas"))
    problems += vba_problems
    compare(functions, vba, "vba", problems)
    compare(functions, dotnet_functions(os.path.join(bindings, "dotnet", "Quelvor", "Native.g.cs")), "dotnet",
            problems)
    compare(functions, python_functions(bindings), "python", problems)
    for p in problems:
        print(p)
    if problems:
        return 1
    print(f"{len(functions)} exports in each layer, their arguments as the header has them")
    return 0


if __name__ == "__main__":
    sys.exit(main())
