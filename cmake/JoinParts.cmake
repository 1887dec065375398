# Joins source parts, in the given order and with nothing added, into one
# file: the page's script, the GNOME Shell extension's entry files. Run in
# script mode at build time:
#   cmake -DOUTPUT=<file> -DPARTS="<part>;..." -P JoinParts.cmake

if(NOT OUTPUT OR NOT PARTS)
  message(FATAL_ERROR "JoinParts.cmake needs OUTPUT and PARTS")
endif()

set(joined "")
foreach(part IN LISTS PARTS)
  file(READ "${part}" text)
  string(APPEND joined "${text}")
endforeach()
file(WRITE "${OUTPUT}.tmp" "${joined}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
