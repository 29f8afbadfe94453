#!/usr/bin/env bash
# Set-up, build and run on a Debian machine.
#   scripts/build.sh demo   install what is missing, build, run the tool on its sample data
#   scripts/build.sh test   install what is missing, build, run the whole test suite
# BUILD_DIR (default: build) and extra CMake arguments through CMAKE_ARGS.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}

packages=(cmake ninja-build g++ pkg-config zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev libssl-dev)

install_missing() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
}

configure_and_build() {
    # shellcheck disable=SC2086
    cmake -S "$here" -B "$build" -G Ninja ${CMAKE_ARGS:-}
    cmake --build "$build" -j "$(nproc)"
}

case "${1:-}" in
    demo)
        install_missing
        configure_and_build
        "$build/quelvor" demo
        ;;
    test)
        install_missing
        configure_and_build
        ctest --test-dir "$build" --output-on-failure -j "$(nproc)" ${CTEST_ARGS:-}
        ;;
    deps)
        install_missing
        ;;
    *)
        echo "usage: $0 demo|test|deps" >&2
        exit 2
        ;;
esac
