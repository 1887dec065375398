# Writes a C++ source that holds Brotli-compressed page files as byte arrays.
# Run in script mode at build time:
#   cmake -DOUTPUT=<file.cpp> -DENTRIES="<key>|<compressed file>|<original file>;..." -P EmbedPageFiles.cmake
# The table records each file's original size, so the decoder can size its
# buffer exactly and reject a stream that decodes to anything else.

if(NOT OUTPUT OR NOT ENTRIES)
  message(FATAL_ERROR "EmbedPageFiles.cmake needs OUTPUT and ENTRIES")
endif()

set(arrays "")
set(rows "")
set(index 0)
foreach(entry IN LISTS ENTRIES)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 key)
  list(GET parts 1 compressed)
  list(GET parts 2 original)
  file(READ "${compressed}" hex HEX)
  file(SIZE "${original}" original_size)
  string(LENGTH "${hex}" hex_length)
  math(EXPR byte_count "${hex_length} / 2")
  # Sixteen bytes per line keeps the generated file readable in a diff tool.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
  string(APPEND arrays "const unsigned char kFile${index}[${byte_count}] = {\n    ${bytes}\n};\n\n")
  string(APPEND rows "    {\"${key}\", {kFile${index}, ${byte_count}}, ${original_size}},\n")
  math(EXPR index "${index} + 1")
endforeach()

file(WRITE "${OUTPUT}.tmp"
"// Generated at build time by cmake/EmbedPageFiles.cmake. Do not edit.
#include \"page_files/embedded_table.hpp\"

namespace petalune::page_files {
namespace {

${arrays}}  // namespace

const EmbeddedFile kEmbeddedFiles[] = {
${rows}};
const std::size_t kEmbeddedFileCount = ${index};

}  // namespace petalune::page_files
")
# Only touch the output when it changed, so an unchanged page does not relink.
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
