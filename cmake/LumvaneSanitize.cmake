# Build options for sanitizer builds and the fuzz harnesses.
#
# LUMVANE_SANITIZE: a list of sanitizers for every target, as -fsanitize
#   takes it ("address,undefined"). Every report ends the program at once.
# LUMVANE_FUZZ: also instruments every target for libFuzzer and builds the
#   harnesses under fuzz/ (clang only; give LUMVANE_SANITIZE as well).
# LUMVANE_BENCHMARKS: the benchmark and demonstration programs of bench/.
set(LUMVANE_SANITIZE "" CACHE STRING "Sanitizers for every target, e.g. address,undefined")
option(LUMVANE_FUZZ "Build the libFuzzer harnesses (clang)" OFF)
option(LUMVANE_BENCHMARKS "Build the benchmark programs" ON)

if(LUMVANE_SANITIZE)
  add_compile_options(-fsanitize=${LUMVANE_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${LUMVANE_SANITIZE})
endif()

# Link option of the outside libraries that refuses undefined symbols.
# clang links the sanitizer runtime into executables only, so a sanitized
# shared library leaves its runtime symbols to the executable.
set(LUMVANE_NO_UNDEFINED -Wl,--no-undefined)
if(LUMVANE_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(LUMVANE_NO_UNDEFINED)
endif()

if(LUMVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "LUMVANE_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
