#!/usr/bin/env bash
# Set-up, build and run on a Debian machine.
#   scripts/build.sh demo     install what is missing, build, run the tool on its sample data
#   scripts/build.sh test     install what is missing, build, run the whole test suite
#   scripts/build.sh package  build and make the installable package (cpack) under BUILD_DIR/packages
#   scripts/build.sh deps     only install what is missing (for the tests and benchmarks too)
#   scripts/build.sh zlib-sources  the deb-src lines of the list the Windows build fetches
#                             zlib's source package through (QUELVOR_APT_ETC: apt's
#                             configuration directory, /etc/apt by default)
# BUILD_DIR (default: build) and extra CMake arguments through CMAKE_ARGS;
# BUILD_TARGETS builds only those targets (and what they need).
# demo needs only the compiler, CMake, Ninja and zlib, and package on Linux
# also what cpack's Debian package needs (file, dpkg-dev); the test-only
# packages (GoogleTest, Google Benchmark, OpenSSL's and libgcrypt's headers,
# pkg-config, strace, which shows the tool's system calls to one test,
# valgrind for the constant-time check, and Python's cryptography for a
# second reader of sealed files) come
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
        test_packages=(pkg-config libgtest-dev libgmock-dev libbenchmark-dev libssl-dev libgcrypt20-dev strace valgrind)
        # The Python package's tests (pytest, the cryptography package to
        # compare with, a pip install into a venv) and the C# assembly's (Mono).
        test_packages+=(python3-pytest python3-cryptography python3-setuptools python3-pip python3-venv mono-devel)
        # cpack's Debian package reads the binaries' dependencies with
        # dpkg-shlibdeps (dpkg-dev), which needs file; the package tests make it too.
        package_packages=(file dpkg-dev)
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
        # quelvorlib.lib for Visual C++ (llvm-dlltool, also for packages),
        # and the test that links a program for the MSVC ABI against it.
        packages+=(llvm)
        test_packages+=(clang lld python3)
        package_packages=()
        ;;
    *)
        echo "QUELVOR_TARGET must be linux or windows, not '$target'" >&2
        exit 2
        ;;
esac

case "$build" in /*) ;; *) build=$PWD/$build ;; esac

# install_missing [test|package]: the packages of the build; with "test" those
# of the tests, benchmarks and packages too, with "package" those of the packages.
install_missing() {
    local missing=() wanted=("${packages[@]}")
    [ "${1:-}" = test ] && wanted+=("${test_packages[@]}")
    [ "${1:-}" = test ] || [ "${1:-}" = package ] && wanted+=("${package_packages[@]}")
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
    windows_zlib_sources > "$dir/apt/sources.list"
    if [ ! -s "$dir/apt/sources.list" ]; then
        echo "no Debian source is configured (/etc/apt/sources.list, /etc/apt/sources.list.d/): cannot fetch zlib's source package" >&2
        exit 1
    fi
    local opts=(-o "Dir::Etc::SourceList=$dir/apt/sources.list" -o "Dir::Etc::SourceParts=$dir/apt/sources.list.d"
                -o "Dir::State::Lists=$dir/apt/lists" -o "Dir::Cache=$dir/apt/cache" -o "Debug::NoLocking=1")
    # A source of the system that has no source packages (a third-party
    # archive) fails its part of the update; what counts is that the exact
    # release is found in the others.
    apt-get "${opts[@]}" -q update || echo "(some sources have no source packages; looking for zlib $version in the others)"
    if ! apt-cache "${opts[@]}" showsrc zlib 2>/dev/null | grep -qxF "Version: $version"; then
        echo "zlib $version, the release zlib1g-dev has here, is in none of these source lists:" >&2
        sed 's/^/    /' "$dir/apt/sources.list" >&2
        echo "The Windows build links that release only; add the suite it comes from to apt's sources, or" \
             "bring zlib1g-dev to a release they hold." >&2
        exit 1
    fi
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

# windows_zlib_sources: a deb-src line for every URI and suite of the system's
# Debian sources, one-line (sources.list, *.list) and deb822 (*.sources) forms
# alike, each with its own keyring, so that the release installed from any of
# them (main, updates, security) is found.
windows_zlib_sources() {
    local f etc=${QUELVOR_APT_ETC:-/etc/apt}
    {
        for f in "$etc/sources.list" "$etc"/sources.list.d/*.list; do
            [ -f "$f" ] || continue
            # deb [options] URI SUITE COMPONENT...
            awk '$1 == "deb" || $1 == "deb-src" {
                    keyring = ""; i = 2
                    if ($2 ~ /^\[/) {
                        for (; i <= NF; i++) {
                            if ($i ~ /^\[?signed-by=/) { k = $i; sub(/^\[?signed-by=/, "", k); sub(/\]$/, "", k); keyring = k }
                            if ($i ~ /\]$/) { i++; break }
                        }
                    }
                    line = $i " " $(i + 1)
                    for (j = i + 2; j <= NF && $j !~ /^#/; j++) line = line " " $j
                    print keyring "|" line
                }' "$f"
        done
        for f in "$etc"/sources.list.d/*.sources; do
            [ -f "$f" ] || continue
            # Paragraphs of "Field: value" lines; a value may go on in
            # indented lines (an inline key does: then the default keyrings).
            awk 'function flush() {
                    if (types ~ /(^| )deb(-src)?( |$)/ && enabled != "no") {
                        nu = split(uris, u, " "); ns = split(suites, s, " ")
                        for (a = 1; a <= nu; a++) for (b = 1; b <= ns; b++) print keyring "|" u[a] " " s[b] " " comps
                    }
                    types = uris = suites = comps = keyring = field = ""; enabled = "yes"
                }
                BEGIN { flush() }
                /^#/ { next }
                /^[ \t]*$/ { flush(); next }
                /^[ \t]/ { if (field == "signed-by") keyring = ""; next }
                {
                    field = tolower($1); sub(/:$/, "", field)
                    value = $0; sub(/^[^:]*:[ \t]*/, "", value)
                    if (field == "types") types = value
                    else if (field == "uris") uris = value
                    else if (field == "suites") suites = value
                    else if (field == "components") comps = value
                    else if (field == "enabled") enabled = tolower(value)
                    else if (field == "signed-by") keyring = (value ~ /^\//) ? value : ""
                }
                END { flush() }' "$f"
        done
    } | awk -F'|' '!seen[$0]++ {
            if ($1 != "") print "deb-src [signed-by=" $1 "] " $2; else print "deb-src " $2
        }'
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
        install_missing package
        configure_and_build
        (cd "$build" && cpack)
        ;;
    deps)
        install_missing test
        ;;
    zlib-sources)
        windows_zlib_sources
        ;;
    *)
        echo "usage: [QUELVOR_TARGET=windows] $0 demo|test|package|deps|zlib-sources" >&2
        exit 2
        ;;
esac
