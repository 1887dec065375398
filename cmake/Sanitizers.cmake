# Instrumented builds, each in a build folder of its own (see
# scripts/sanitizer-tests.sh and scripts/fuzz-settings.sh):
#   PETALUNE_SANITIZE=address,undefined   AddressSanitizer + UndefinedBehaviorSanitizer
#   PETALUNE_SANITIZE=thread              ThreadSanitizer
#   PETALUNE_FUZZ=ON                      libFuzzer targets (clang only)
# Every finding stops the program: no sanitizer is allowed to report and go on.
set(PETALUNE_SANITIZE "" CACHE STRING "Sanitizers for every target, as given to -fsanitize=")
option(PETALUNE_FUZZ "Build the libFuzzer targets in host/fuzz (clang)" OFF)

if(PETALUNE_SANITIZE)
  add_compile_options(-fsanitize=${PETALUNE_SANITIZE} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${PETALUNE_SANITIZE})
endif()

if(PETALUNE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "PETALUNE_FUZZ needs clang (libFuzzer), e.g. -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # Coverage feedback for everything the fuzz targets reach; the targets
  # themselves link libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
