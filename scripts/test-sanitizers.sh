#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-sanitize/ (benchmarks left out) and runs every test there. The
# first sanitizer report fails the test that made it. Extra arguments go to
# ctest.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
tree=${LUMVANE_SANITIZE_TREE:-$here/build-sanitize}
jobs=${LUMVANE_JOBS:-$(nproc 2>/dev/null || echo 4)}

cmake -S "$here" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLUMVANE_SANITIZE=address,undefined -DLUMVANE_BENCHMARKS=OFF
# The build runs sanitized tools; the runtime's TLS defect (see
# scripts/sanitizer-env.sh) is avoided there too.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_tls_get_addr=0" cmake --build "$tree" -j "$jobs"

# shellcheck source=scripts/sanitizer-env.sh
. "$here/scripts/sanitizer-env.sh"

# Keeps Mesa's software driver loaded in the GL tests, so that what it
# holds at exit is not reported as leaked once it is unloaded.
for driver in /usr/lib/*/dri/swrast_dri.so; do
  if [ -e "$driver" ]; then export LUMVANE_GL_PRELOAD=$driver; fi
done

cd "$tree"
export QT_QPA_PLATFORM=offscreen
export LANG=C.UTF-8
export LC_ALL=C.UTF-8
# Left to the normal build: the journey test, whose screen waits are set
# for the normal build's speed.
ctest --output-on-failure -j "$jobs" -E '^lumvanelr_journey_test$' "$@"
