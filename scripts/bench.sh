#!/usr/bin/env bash
# The performance table: builds the side-by-side benchmark (installing what is
# missing, as scripts/build.sh does) and runs every row through Quelvor's
# exports, through OpenSSL and through libgcrypt in one run, then prints one
# table: algorithm, size, the three rates, the ratios ours/OpenSSL and
# ours/libgcrypt and their targets. It does so for two builds of the library:
#   default   the build the README's command makes (the project's default
#             type, RelWithDebInfo: -O2 -g), in build-bench/
#   dist      a distribution's package build: CMAKE_BUILD_TYPE=None with
#             -g -O2 -fstack-protector-strong -D_FORTIFY_SOURCE=2, in build-bench-dist/
#   scripts/bench.sh                 both builds, the full run (about a minute each)
#   scripts/bench.sh --quick         one short iteration of every row (it must not rot)
#   scripts/bench.sh --benchmark_filter=SHA   any further Google Benchmark flags
# BENCH_BUILDS="default" (or "dist") runs one build only; CMAKE_ARGS as for build.sh.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dist_flags="-g -O2 -fstack-protector-strong -D_FORTIFY_SOURCE=2"

"$here/scripts/build.sh" deps

# Repetitions run interleaved with the other rows' and the table keeps each
# side's best, so a burst of load from a neighbour on a shared machine costs
# both sides alike and leaves the best run standing.
runs=(--benchmark_repetitions=15 --benchmark_min_time=0.03 --benchmark_enable_random_interleaving=true)
if [ "${1:-}" = "--quick" ]; then
    shift
    runs=(--benchmark_repetitions=1 --benchmark_min_time=0.0001)
fi

status=0
for b in ${BENCH_BUILDS:-default dist}; do
    case "$b" in
        default)
            dir=$here/build-bench
            args=(-DQUELVOR_TESTS=OFF)
            echo "== the README's build (the project's default type)"
            ;;
        dist)
            dir=$here/build-bench-dist
            args=(-DQUELVOR_TESTS=OFF -DCMAKE_BUILD_TYPE=None "-DCMAKE_C_FLAGS=$dist_flags" "-DCMAKE_CXX_FLAGS=$dist_flags")
            echo "== distribution flags: $dist_flags"
            ;;
        *)
            echo "BENCH_BUILDS: default or dist, not '$b'" >&2
            exit 2
            ;;
    esac
    # shellcheck disable=SC2086
    cmake -S "$here" -B "$dir" -G Ninja "${args[@]}" ${CMAKE_ARGS:-} >/dev/null
    cmake --build "$dir" -j "$(nproc)" --target quelvor_side_by_side
    "$dir/bench/quelvor_side_by_side" "${runs[@]}" "$@" || status=1
done
exit $status
