#!/usr/bin/env bash
# Builds the fuzz harnesses (clang; libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs every harness for
# SECONDS (default 60) with a fixed seed, as many at once as there are
# cores. A crash, leak, hang (an input that takes over 10 s), an
# allocation over 2 GB or any sanitizer report fails the run; the
# reproducer is kept under build-fuzz/fuzz-findings/<harness>/.
#
# Usage: scripts/fuzz.sh [SECONDS] [HARNESS...]   (harness names: fuzz/CMakeLists.txt)
set -euo pipefail

seconds=${1:-60}
shift || true
here=$(cd "$(dirname "$0")/.." && pwd)
tree=${LUMVANE_FUZZ_TREE:-$here/build-fuzz}
jobs=${LUMVANE_JOBS:-$(nproc 2>/dev/null || echo 4)}
clang=${LUMVANE_CLANG:-clang}

cmake -S "$here" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER="$clang" -DCMAKE_CXX_COMPILER="$clang++" \
  -DLUMVANE_SANITIZE=address,undefined -DLUMVANE_FUZZ=ON -DLUMVANE_BENCHMARKS=OFF
# The build runs sanitized tools; the runtime's TLS defect (see
# scripts/sanitizer-env.sh) is avoided there too.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_tls_get_addr=0" cmake --build "$tree" -j "$jobs" --target fuzzers

# shellcheck source=scripts/sanitizer-env.sh
. "$here/scripts/sanitizer-env.sh"

seeds=$tree/fuzz-seeds
rm -rf "$seeds"
"$tree/fuzzers/lumvane_fuzz_seeds" "$seeds"

if [ $# -gt 0 ]; then
  harnesses=("$@")
else
  harnesses=()
  for program in "$tree"/fuzzers/fuzz_*; do harnesses+=("$(basename "$program" | sed 's/^fuzz_//')"); done
fi

logs=$tree/fuzz-logs
mkdir -p "$logs"

# Runs one harness; its log is fuzz-logs/<name>.log.
run_one() {
  local name=$1
  local corpus=$tree/fuzz-corpus/$name findings=$tree/fuzz-findings/$name
  # Each harness makes its private home under TMPDIR; a crashed one leaves
  # it there, so it is a folder of this tree.
  local tmp=$tree/fuzz-tmp/$name
  rm -rf "$findings" "$tmp"
  mkdir -p "$corpus" "$findings" "$tmp"
  local args=(-seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048
    -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$findings/")
  if [ -f "$here/fuzz/dict/$name.dict" ]; then args+=(-dict="$here/fuzz/dict/$name.dict"); fi
  local dirs=("$corpus")
  for dir in "$seeds/$name" "$here/fuzz/seeds/$name"; do
    if [ -d "$dir" ]; then dirs+=("$dir"); fi
  done
  TMPDIR=$tmp timeout --signal=KILL $((seconds * 2 + 300)) \
    "$tree/fuzzers/fuzz_$name" "${args[@]}" "${dirs[@]}" > "$logs/$name.log" 2>&1
}

declare -A pids=()
failed=()
finish() {
  local name=$1
  if wait "${pids[$name]}"; then
    echo "fuzz $name: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$logs/$name.log" | awk '{print $2}') inputs, $(grep -oE 'cov: [0-9]+' "$logs/$name.log" | tail -n 1), no findings"
  else
    echo "fuzz $name: FINDING (log: $logs/$name.log; reproducer under $tree/fuzz-findings/$name/)"
    grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$logs/$name.log" | head -n 8 || true
    failed+=("$name")
  fi
  unset "pids[$name]"
}

for name in "${harnesses[@]}"; do
  if [ ! -x "$tree/fuzzers/fuzz_$name" ]; then
    echo "no harness fuzz_$name" >&2
    exit 2
  fi
  while [ ${#pids[@]} -ge "$jobs" ]; do
    # The oldest running harness; all run for the same time.
    oldest=
    for n in "${harnesses[@]}"; do
      if [ -n "${pids[$n]:-}" ]; then oldest=$n; break; fi
    done
    finish "$oldest"
  done
  run_one "$name" &
  pids[$name]=$!
done
for name in "${harnesses[@]}"; do
  if [ -n "${pids[$name]:-}" ]; then finish "$name"; fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]}" >&2
  exit 1
fi
echo "fuzzing: ${#harnesses[@]} harnesses, ${seconds} s each, no findings"
