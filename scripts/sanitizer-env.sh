# Sourced by the sanitizer and fuzzing scripts: how the sanitizers report.
# Every report is fatal; only leaks kept inside outside libraries are
# suppressed (scripts/lsan-suppressions.txt says which and why).
here_sanitizer_env=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1}
# The sanitizer runtimes of GCC 12 and clang 14 take a dynamic TLS block
# (a dlopen'ed library's thread-locals) that starts 16 bytes into a page
# for one carrying the header of an old glibc allocator, and read the two
# words before it as the block's start and size. Under the address
# sanitizer those words are its own chunk header, so LeakSanitizer's scan
# at exit reads from a wild address and the process dies. Where the block
# lands depends on the allocator's layout: some machines fail every time,
# others never. Not intercepting __tls_get_addr avoids the heuristic; the
# blocks stay reachable through glibc's own table, so leaks are still
# found. Drop this once the runtime is GCC 14's (LLVM 17's) or newer.
# Scripts that run sanitized build tools pass the same option to the build.
export LUMVANE_SANITIZER_TLS=intercept_tls_get_addr=0
case ":$ASAN_OPTIONS:" in
  *:intercept_tls_get_addr=*) ;;
  *) ASAN_OPTIONS="$ASAN_OPTIONS:$LUMVANE_SANITIZER_TLS" ;;
esac
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here_sanitizer_env/lsan-suppressions.txt:print_suppressions=0}
symbolizer=$(command -v llvm-symbolizer || ls /usr/bin/llvm-symbolizer-* 2>/dev/null | head -n 1 || true)
if [ -n "$symbolizer" ]; then export ASAN_SYMBOLIZER_PATH=$symbolizer; fi
unset here_sanitizer_env symbolizer
