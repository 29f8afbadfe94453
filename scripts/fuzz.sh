#!/usr/bin/env bash
# The libFuzzer targets (fuzz/*_fuzz.cpp): installs clang when it is missing,
# builds them (the library with coverage instrumentation and ASan+UBSan) into
# BUILD_DIR (default: build-fuzz) and runs each target for SECONDS, as many at
# once as there are processors (FUZZ_JOBS to change that).
#   scripts/fuzz.sh              60 seconds per target
#   scripts/fuzz.sh 8            8 seconds per target (CI)
#   FUZZ_TARGETS="api_fuzz file_fuzz" scripts/fuzz.sh 3600   some targets, longer
# Each target starts from its seeds in fuzz/corpus/<target> and keeps what it
# finds in BUILD_DIR/corpus-<target> for the next run. A broken invariant or a
# sanitizer report leaves the input in BUILD_DIR (crash-*) and fails the script.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build-fuzz}
seconds=${1:-60}
jobs=${FUZZ_JOBS:-$(nproc)}

if ! dpkg-query -W -f='${Status}' clang 2>/dev/null | grep -q "install ok installed"; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q clang
fi
"$here/scripts/build.sh" deps >/dev/null

if [ -n "${FUZZ_TARGETS:-}" ]; then
    read -r -a targets <<< "$FUZZ_TARGETS"
else
    targets=()
    for f in "$here"/fuzz/*_fuzz.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

cmake -S "$here/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DQUELVOR_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

run_one() {
    local t=$1 seeds=$here/fuzz/corpus/$1 corpus=$build/corpus-$1
    mkdir -p "$corpus"
    [ -d "$seeds" ] || seeds=""
    (cd "$build" && "./$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
        "$corpus" $seeds) > "$build/$t.log" 2>&1
}

echo "== ${#targets[@]} targets, $seconds s each, $jobs at a time"
declare -A pid_of
failed=()
for t in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    run_one "$t" &
    pid_of[$t]=$!
done
for t in "${targets[@]}"; do
    if wait "${pid_of[$t]}"; then
        printf '%-22s ok   %s runs, %s units in the corpus\n' "$t" \
            "$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$t.log")" \
            "$(find "$build/corpus-$t" -type f | wc -l)"
    else
        failed+=("$t")
        echo "$t FAILED ($build/$t.log):"
        grep -v '^    #' "$build/$t.log" | tail -n 25
    fi
done
[ ${#failed[@]} -eq 0 ] || { echo "fuzz targets failed: ${failed[*]}"; exit 1; }
