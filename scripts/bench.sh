#!/usr/bin/env bash
# The performance table: builds the side-by-side benchmark (installing what is
# missing, as scripts/build.sh does) and runs every row through Quelvor's
# exports and through OpenSSL in one run, then prints one table: algorithm,
# size, our rate, OpenSSL's rate, the ratio ours/OpenSSL and its target.
#   scripts/bench.sh                 the full run (about a minute)
#   scripts/bench.sh --quick         one short iteration of every row (CI: it must not rot)
#   scripts/bench.sh --benchmark_filter=SHA   any further Google Benchmark flags
# BUILD_DIR (default: build-bench, a Release build) and CMAKE_ARGS as for build.sh.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export BUILD_DIR=${BUILD_DIR:-$here/build-bench}
export CMAKE_ARGS="-DCMAKE_BUILD_TYPE=Release -DQUELVOR_TESTS=OFF ${CMAKE_ARGS:-}"

"$here/scripts/build.sh" deps
cmake -S "$here" -B "$BUILD_DIR" -G Ninja $CMAKE_ARGS >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target quelvor_side_by_side

# Repetitions run interleaved with the other rows' and the table keeps each
# side's best, so a burst of load from a neighbour on a shared machine costs
# both sides alike and leaves the best run standing.
runs=(--benchmark_repetitions=15 --benchmark_min_time=0.03 --benchmark_enable_random_interleaving=true)
if [ "${1:-}" = "--quick" ]; then
    shift
    runs=(--benchmark_repetitions=1 --benchmark_min_time=0.0001)
fi
exec "$BUILD_DIR/bench/quelvor_side_by_side" "${runs[@]}" "$@"
