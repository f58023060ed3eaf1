# Runs the checker once and compares its exit status and output with what
# is expected. Lists are passed with '|' between their items.
#   -DCOMMAND=emulator|...|checker|args...  -DSTATUS=n
#   -DSTDOUT=file  [-DSTDERR=file]
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" command "${COMMAND}")
execute_process(COMMAND ${command} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)

set(failures "")
if(NOT status STREQUAL STATUS)
  string(APPEND failures "exit status ${status}, expected ${STATUS}\n")
endif()
foreach(stream STDOUT STDERR)
  if(DEFINED ${stream})
    file(READ "${${stream}}" expected)
    if(stream STREQUAL "STDOUT")
      set(actual "${out}")
    else()
      set(actual "${err}")
    endif()
    if(NOT actual STREQUAL expected)
      string(APPEND failures "${stream} differs from ${${stream}}:\n--- got\n${actual}--- expected\n${expected}")
    endif()
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
