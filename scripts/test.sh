#!/usr/bin/env bash
# Runs every test of the build in build/, the level check among them; fails
# when any test fails.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here/build"

export QT_QPA_PLATFORM=offscreen
export LANG=C.UTF-8
export LC_ALL=C.UTF-8

ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 4)" "$@"
