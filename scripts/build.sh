#!/usr/bin/env bash
# Set-up, build and run on a Debian machine.
#   scripts/build.sh demo     install what is missing, build, run the tool on its sample data
#   scripts/build.sh test     install what is missing, build, run the whole test suite
#   scripts/build.sh package  build and make the installable package (cpack) under BUILD_DIR/packages
#   scripts/build.sh deps     only install what is missing (for the tests and benchmarks too)
# BUILD_DIR (default: build) and extra CMake arguments through CMAKE_ARGS;
# BUILD_TARGETS builds only those targets (and what they need).
# demo and package need only the compiler, CMake, Ninja and zlib; the test-only
# packages (GoogleTest, Google Benchmark, OpenSSL's and libgcrypt's headers, pkg-config) come
# with test, and a build directory that never had them builds no tests.
#
# QUELVOR_TARGET=windows: the 64-bit Windows build (quelvorlib.dll, quelvor.exe)
# cross-compiled with mingw-w64 into build-windows/, run under Wine in a fresh
# Wine prefix inside the build directory.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
target=${QUELVOR_TARGET:-linux}

case "$target" in
    linux)
        build=${BUILD_DIR:-$here/build}
        packages=(cmake ninja-build g++ zlib1g-dev)
        test_packages=(pkg-config libgtest-dev libgmock-dev libbenchmark-dev libssl-dev libgcrypt20-dev)
        ;;
    windows)
        build=${BUILD_DIR:-$here/build-windows}
        # zlib1g-dev names the zlib release the Linux build uses; dpkg-dev
        # unpacks its source package; googletest installs GoogleTest's sources;
        # g++ builds the post-link seal tool, which runs on this machine; the
        # entropy dialog's test runs on a virtual display (xvfb) with
        # synthetic input (xdotool) and keeps screenshots (imagemagick).
        packages=(cmake ninja-build make g++ g++-mingw-w64-x86-64 wine wine64 zlib1g-dev dpkg-dev)
        test_packages=(googletest pkg-config xvfb xdotool imagemagick)
        ;;
    *)
        echo "QUELVOR_TARGET must be linux or windows, not '$target'" >&2
        exit 2
        ;;
esac

case "$build" in /*) ;; *) build=$PWD/$build ;; esac

# install_missing [test]: the packages of the build, and with "test" those of
# the tests and benchmarks too.
install_missing() {
    local missing=() wanted=("${packages[@]}")
    [ "${1:-}" = test ] && wanted+=("${test_packages[@]}")
    for p in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
}

# zlib for the Windows build: the source package of the release the Linux
# build links, fetched through a source list of our own (the system's apt
# configuration stays as it is) and built statically with the cross compiler.
windows_zlib() {
    local dir=$build/zlib
    local version
    version=$(dpkg-query -W -f='${source:Version}' zlib1g-dev)
    if [ -f "$dir/install/lib/libz.a" ] && [ "$(cat "$dir/version" 2>/dev/null)" = "$version" ]; then
        return 0
    fi
    echo "== zlib $version for Windows, from Debian's source package"
    rm -rf "$dir"
    mkdir -p "$dir/apt/lists/partial" "$dir/apt/cache/archives/partial" "$dir/apt/sources.list.d" "$dir/src"
    local uri suite keyring
    uri=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
    uri=${uri:-http://deb.debian.org/debian}
    suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
    keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    echo "deb-src [signed-by=$keyring] $uri $suite main" > "$dir/apt/sources.list"
    # The release may come from an update or security suite: every suite of
    # the system's own sources as well.
    awk -v keyring="$keyring" '
        /^URIs:/ { uri = $2 } /^Suites:/ { for (i = 2; i <= NF; i++) suites[++n] = $i }
        /^$/ { for (i = 1; i <= n; i++) print "deb-src [signed-by=" keyring "] " uri " " suites[i] " main"; n = 0 }
        END { for (i = 1; i <= n; i++) print "deb-src [signed-by=" keyring "] " uri " " suites[i] " main" }
    ' /etc/apt/sources.list.d/debian.sources 2>/dev/null >> "$dir/apt/sources.list" || true
    local opts=(-o "Dir::Etc::SourceList=$dir/apt/sources.list" -o "Dir::Etc::SourceParts=$dir/apt/sources.list.d"
                -o "Dir::State::Lists=$dir/apt/lists" -o "Dir::Cache=$dir/apt/cache" -o "Debug::NoLocking=1")
    apt-get "${opts[@]}" -q update
    (cd "$dir/src" && apt-get "${opts[@]}" -q source "zlib=$version")
    local tree
    tree=$(find "$dir/src" -mindepth 1 -maxdepth 1 -type d -name 'zlib-*' | head -n 1)
    # The library's own sources, as zlib's makefiles list them.
    mkdir -p "$dir/obj" "$dir/install/lib" "$dir/install/include"
    local objs=() f
    for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees \
             uncompr zutil; do
        x86_64-w64-mingw32-gcc -O2 -D_LARGEFILE64_SOURCE=1 -c "$tree/$f.c" -o "$dir/obj/$f.o"
        objs+=("$dir/obj/$f.o")
    done
    x86_64-w64-mingw32-ar rcs "$dir/install/lib/libz.a" "${objs[@]}"
    cp "$tree/zlib.h" "$tree/zconf.h" "$dir/install/include/"
    echo "$version" > "$dir/version"
}

# configure_and_build [test]: with "test" the tests (and on Linux the
# benchmarks) are configured and built; without it, a new build directory gets
# none of them and an existing one keeps what it has.
configure_and_build() {
    local extra=()
    if [ "${1:-}" = test ]; then
        extra+=(-DQUELVOR_TESTS=ON)
        [ "$target" = windows ] || extra+=(-DQUELVOR_BENCH=ON)
    elif [ ! -f "$build/CMakeCache.txt" ]; then
        extra+=(-DQUELVOR_TESTS=OFF -DQUELVOR_BENCH=OFF)
    fi
    if [ "$target" = windows ]; then
        windows_zlib
        extra+=(-DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake"
               -DZLIB_LIBRARY="$build/zlib/install/lib/libz.a" -DZLIB_INCLUDE_DIR="$build/zlib/install/include")
    fi
    # shellcheck disable=SC2086
    cmake -S "$here" -B "$build" -G Ninja "${extra[@]}" ${CMAKE_ARGS:-}
    # shellcheck disable=SC2086
    cmake --build "$build" -j "$(nproc)" ${BUILD_TARGETS:+--target $BUILD_TARGETS}
}

# Stops the Wine prefix's server at the end, whatever happened.
stop_wine() { "$here/scripts/wine-prefix" "$build/wineprefix" stop || true; }

case "${1:-}" in
    demo)
        install_missing
        configure_and_build
        if [ "$target" = windows ]; then
            trap stop_wine EXIT
            "$here/scripts/wine-prefix" "$build/wineprefix" create
            "$here/scripts/wine-run" "$build/wineprefix" "$build/quelvor.exe" demo
        else
            "$build/quelvor" demo
        fi
        ;;
    test)
        install_missing test
        configure_and_build test
        [ "$target" = windows ] && trap stop_wine EXIT
        ctest --test-dir "$build" --output-on-failure -j "$(nproc)" ${CTEST_ARGS:-}
        ;;
    package)
        install_missing
        configure_and_build
        (cd "$build" && cpack)
        ;;
    deps)
        install_missing test
        ;;
    *)
        echo "usage: [QUELVOR_TARGET=windows] $0 demo|test|package|deps" >&2
        exit 2
        ;;
esac
