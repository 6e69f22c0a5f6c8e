# Sourced by the sanitizer and fuzzing scripts: how the sanitizers report.
# Every report is fatal; only leaks kept inside outside libraries are
# suppressed (scripts/lsan-suppressions.txt says which and why).
here_sanitizer_env=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here_sanitizer_env/lsan-suppressions.txt:print_suppressions=0}
symbolizer=$(command -v llvm-symbolizer || ls /usr/bin/llvm-symbolizer-* 2>/dev/null | head -n 1 || true)
if [ -n "$symbolizer" ]; then export ASAN_SYMBOLIZER_PATH=$symbolizer; fi
unset here_sanitizer_env symbolizer
