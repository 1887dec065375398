# Brotli built from its released source as part of this build, as static
# libraries: the macOS bundle must start on a Mac without Homebrew, so it
# carries the decoder inside its executable, compiled for the same oldest
# macOS (CMAKE_OSX_DEPLOYMENT_TARGET) as the rest of the program. A prebuilt
# archive from a package manager is compiled for the machine that built it.
#
# The source is fetched once at configure time and checked against its
# SHA-256. Offline, point FETCHCONTENT_SOURCE_DIR_BROTLI at an unpacked copy
# of the same release.
#
# Gives: brotlidec and brotlienc (static library targets) and brotli (the
# command-line tool that compresses the page files at build time).
include(FetchContent)

set(PETALUNE_BROTLI_VERSION 1.1.0)
FetchContent_Declare(brotli
  URL "https://github.com/google/brotli/archive/refs/tags/v${PETALUNE_BROTLI_VERSION}.tar.gz"
  URL_HASH SHA256=e720a6ca29428b803f4ad165371771f5398faba397edf6778837a18599ea13ff
  DOWNLOAD_EXTRACT_TIMESTAMP TRUE)

# Static libraries, no tests of its own in our CTest, nothing installed with
# the bundle (Brotli's bundled mode), and its command-line tool built.
set(BUILD_SHARED_LIBS OFF)
set(BROTLI_DISABLE_TESTS ON)
set(BROTLI_BUNDLED_MODE ON)
set(BROTLI_BUILD_TOOLS ON)
# Brotli's options are plain option() calls; let the values above win, and
# let CMake 4 configure a project that declares an old minimum version.
set(CMAKE_POLICY_DEFAULT_CMP0077 NEW)
set(CMAKE_POLICY_VERSION_MINIMUM 3.5)
FetchContent_MakeAvailable(brotli)

foreach(target brotlidec brotlienc brotli)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "Brotli ${PETALUNE_BROTLI_VERSION} did not define the target ${target}")
  endif()
endforeach()
get_target_property(brotlidec_type brotlidec TYPE)
if(NOT brotlidec_type STREQUAL "STATIC_LIBRARY")
  message(FATAL_ERROR "Brotli's decoder must be a static library for the bundle, not ${brotlidec_type}")
endif()
