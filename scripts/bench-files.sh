#!/usr/bin/env bash
# File encryption through pipes: quelvor seal and open beside age and
# openssl enc, each fed SIZE bytes on its standard input and writing to
# /dev/null, with the wall time, the throughput and the peak memory (RSS) of
# the best of RUNS runs. Builds build-bench/ (Release) first, as bench.sh does.
#   scripts/bench-files.sh            4 GiB, 3 runs each
#   SIZE=1G RUNS=1 scripts/bench-files.sh
# age (Debian's age package) and openssl are left out when missing.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export BUILD_DIR=${BUILD_DIR:-$here/build-bench}
export CMAKE_ARGS="-DCMAKE_BUILD_TYPE=Release -DQUELVOR_TESTS=OFF ${CMAKE_ARGS:-}"
size=${SIZE:-4G}
runs=${RUNS:-3}

"$here/scripts/build.sh" deps >/dev/null
cmake -S "$here" -B "$BUILD_DIR" -G Ninja $CMAKE_ARGS >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target quelvor_tool >/dev/null
quelvor=$BUILD_DIR/quelvor
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian's time package)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "a password for the benchmark" > "$work/pw"
"$quelvor" rand -n 32 --hex > "$work/key"
bytes=$(numfmt --from=iec "$size")

# The input: zeros in writes of 1 MiB, so that the writer is not what limits.
input() { dd if=/dev/zero bs=1M count="$bytes" iflag=count_bytes status=none; }

# best NAME COMMAND...: the best of the runs, with COMMAND reading the input
# (or the file $feed when set) on standard input.
best() {
    local name=$1 t m best_t="" best_m=""
    shift
    for _ in $(seq "$runs"); do
        if [ -n "${feed:-}" ]; then
            /usr/bin/time -f "%e %M" -o "$work/time" "$@" < "$feed" > /dev/null
        else
            input | /usr/bin/time -f "%e %M" -o "$work/time" "$@" > /dev/null
        fi
        read -r t m < "$work/time"
        if [ -z "$best_t" ] || awk "BEGIN { exit !($t < $best_t) }"; then best_t=$t; best_m=$m; fi
    done
    awk -v n="$name" -v t="$best_t" -v m="$best_m" -v b="$bytes" \
        'BEGIN { printf "%-44s %8.2f s %9.0f MiB/s %8.1f MiB\n", n, t, b / 1048576 / (t > 0 ? t : 0.001), m / 1024 }'
}

printf "%s through a pipe, best of %s run(s)\n\n" "$size" "$runs"
printf "%-44s %10s %15s %12s\n" "" "time" "throughput" "peak RSS"
best "quelvor seal -K (AES-256-GCM)" "$quelvor" seal -K "$work/key" - -
best "quelvor seal -P (600000 PBKDF2 iterations)" "$quelvor" seal -P "$work/pw" - -
input | "$quelvor" seal -K "$work/key" - - > "$work/sealed"
feed=$work/sealed best "quelvor open -K" "$quelvor" open -K "$work/key" - -
rm -f "$work/sealed"
if command -v age > /dev/null && command -v age-keygen > /dev/null; then
    age-keygen -o "$work/age-id" 2> /dev/null
    recipient=$(age-keygen -y "$work/age-id")
    best "age -r (ChaCha20-Poly1305)" age -r "$recipient"
    input | age -r "$recipient" > "$work/sealed.age"
    feed=$work/sealed.age best "age -d" age -d -i "$work/age-id"
    rm -f "$work/sealed.age"
fi
if command -v openssl > /dev/null; then
    best "openssl enc -aes-256-ctr -pbkdf2 (no MAC)" openssl enc -aes-256-ctr -pbkdf2 -iter 600000 -pass "file:$work/pw"
    best "openssl enc -aes-256-cbc -pbkdf2 (no MAC)" openssl enc -aes-256-cbc -pbkdf2 -iter 600000 -pass "file:$work/pw"
fi
# deflate and inflate in one pass, beside gzip at the same level.
best "quelvor deflate" "$quelvor" deflate - -
input | "$quelvor" deflate - - > "$work/zeros.z"
feed=$work/zeros.z best "quelvor inflate" "$quelvor" inflate -l 1T - -
rm -f "$work/zeros.z"
if command -v gzip > /dev/null; then
    best "gzip -6" gzip -6 -c
    input | gzip -6 -c > "$work/zeros.gz"
    feed=$work/zeros.gz best "gzip -d" gzip -d -c
fi
