#!/bin/sh
# Builds the Debian package of an already built tree into a folder of its own and fails when
# lintian reports an error in it or a program built without the hardening flags.
# Usage: lintian.sh CPACK BUILD_DIR
set -eu
if ! command -v lintian >/dev/null 2>&1; then
    echo "lintian not found (Debian package lintian): the package is not checked"
    exit 77
fi
cpack=$1
build=$2
out=$(mktemp -d "${TMPDIR:-/tmp}/quorvex-package.XXXXXX")
trap 'rm -rf "$out"' EXIT
if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1; then
    cat "$out/cpack.log"
    exit 1
fi
status=0
lintian --fail-on error --info "$out"/*.deb >"$out/lintian.log" 2>&1 || status=$?
cat "$out/lintian.log"
# lintian reports a program built without Debian's hardening flags only as information.
if grep -E 'hardening-no-(bindnow|fortify-functions|relro|pie)' "$out/lintian.log" >/dev/null; then
    echo "the programs are not built with the hardening flags"
    exit 1
fi
exit $status
