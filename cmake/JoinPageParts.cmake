# Joins the page's parts, in the given order and with nothing added, into the
# one classic script the program serves. Run in script mode at build time:
#   cmake -DOUTPUT=<file> -DPARTS="<part>;..." -P JoinPageParts.cmake

if(NOT OUTPUT OR NOT PARTS)
  message(FATAL_ERROR "JoinPageParts.cmake needs OUTPUT and PARTS")
endif()

set(joined "")
foreach(part IN LISTS PARTS)
  file(READ "${part}" text)
  string(APPEND joined "${text}")
endforeach()
file(WRITE "${OUTPUT}.tmp" "${joined}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
