#!/usr/bin/env bash
# full_disk.sh WINE_RUN PREFIX TEST_PROGRAM
# The full-disk cases of the Windows test program under Wine: a small tmpfs is
# mounted on a fresh directory (this takes root; exit 77, skipped, otherwise),
# named to the program through drive Z: in QUELVOR_TEST_SMALL_FS, and the
# FullDisk cases run on it. The mount goes again whatever happens.
set -uo pipefail
wine_run=$1
prefix=$2
program=$3

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIPPED: mounting a small file system needs root"
    exit 77
fi
dir=$(mktemp -d /tmp/quelvor-full-disk-XXXXXX) || exit 1
cleanup() {
    umount -l "$dir" 2>/dev/null
    rmdir "$dir" 2>/dev/null
}
trap cleanup EXIT
if ! mount -t tmpfs -o size=65536,mode=0700 tmpfs "$dir"; then
    echo "SKIPPED: cannot mount a tmpfs here"
    exit 77
fi
# Wine shows the root of the Unix file system as drive Z:.
QUELVOR_TEST_SMALL_FS="Z:${dir//\//\\}" "$wine_run" "$prefix" "$program" --gtest_filter='FullDisk.*'
