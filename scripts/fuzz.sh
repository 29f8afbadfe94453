#!/usr/bin/env bash
# The libFuzzer targets of the text decoders: installs clang when it is
# missing, builds them (the library with coverage instrumentation and
# ASan+UBSan) into BUILD_DIR (default: build-fuzz) and runs each target.
#   scripts/fuzz.sh          60 seconds per target
#   scripts/fuzz.sh 15       15 seconds per target (CI)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build-fuzz}
seconds=${1:-60}

if ! dpkg-query -W -f='${Status}' clang 2>/dev/null | grep -q "install ok installed"; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q clang
fi
"$here/scripts/build.sh" deps >/dev/null

cmake -S "$here/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DQUELVOR_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target hex_fuzz base64_fuzz

# Each run starts from an empty corpus of its own; a crash leaves its input
# in the build directory and fails the script.
for t in hex_fuzz base64_fuzz; do
    corpus=$build/corpus-$t
    mkdir -p "$corpus"
    (cd "$build" && "./$t" -max_total_time="$seconds" -print_final_stats=1 "$corpus" 2>&1 | tail -n 12)
done
