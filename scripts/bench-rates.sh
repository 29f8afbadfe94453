#!/usr/bin/env bash
# The throughput rows of bench/rates/rates.c through libquelvor.so (the
# README's build, in build-bench/) and through quelvorlib.dll under Wine (the
# Windows build scripts/build.sh makes, in build-windows/), run one after the
# other, twice each, and printed side by side (each row the best of its runs).
#   scripts/bench-rates.sh            about two minutes after the builds
#   RUNS=1 scripts/bench-rates.sh     one run of each
# Both builds are made (or brought up to date) through scripts/build.sh, whose
# demo runs once in each.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-2}
linux=$here/build-bench
windows=$here/build-windows
out=$(mktemp -d)
trap '"$here/scripts/wine-prefix" "$windows/wineprefix" stop >/dev/null 2>&1 || true; rm -rf "$out"' EXIT

BUILD_DIR=$linux BUILD_TARGETS="quelvor_tool quelvor_rates" "$here/scripts/build.sh" demo >"$out/build-linux.log" 2>&1 ||
    { cat "$out/build-linux.log"; exit 1; }
QUELVOR_TARGET=windows BUILD_DIR=$windows BUILD_TARGETS="quelvor_tool quelvor_rates" "$here/scripts/build.sh" demo \
    >"$out/build-windows.log" 2>&1 || { cat "$out/build-windows.log"; exit 1; }
"$here/scripts/wine-prefix" "$windows/wineprefix" create >/dev/null

for ((r = 1; r <= runs; ++r)); do
    "$linux/quelvor_rates" >"$out/linux.$r"
    "$here/scripts/wine-run" "$windows/wineprefix" "$windows/quelvor_rates.exe" | tr -d '\r' >"$out/windows.$r"
done

# Rows are "name ... rate MB/s"; the best of each side's runs, in the
# program's order.
awk -v runs="$runs" '
    function row(line,   n, f) { n = split(line, f, " "); return f[n - 1] }
    function name(line) { sub(/[ \t]+[0-9.]+ MB\/s$/, "", line); return line }
    FNR == 1 { side = (FILENAME ~ /linux/) ? "so" : "dll" }
    {
        k = name($0)
        if (!(k in order)) { order[k] = ++count; names[count] = k }
        v = row($0) + 0
        if (v > best[side, k]) best[side, k] = v
    }
    END {
        printf "%-28s %16s %22s\n", "row (MB/s)", "libquelvor.so", "quelvorlib.dll (Wine)"
        for (i = 1; i <= count; ++i) {
            k = names[i]
            printf "%-28s %16.1f %22.1f\n", k, best["so", k], best["dll", k]
        }
    }' "$out"/linux.* "$out"/windows.*
