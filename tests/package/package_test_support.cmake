# Helpers of the package tests (cmake -P scripts). Lists arrive with "|"
# between their items.

# run(<step> <command>...): runs the command, fails the test with its output
# unless it exits 0; leaves its output in last_output.
function(run step)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${step} failed (${result}):\n${output}")
  endif()
  set(last_output "${output}" PARENT_SCOPE)
endfunction()

# expect_equal(<what> <actual> <expected>)
function(expect_equal what actual expected)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${what}: got \"${actual}\", expected \"${expected}\"")
  endif()
endfunction()

# split_list(<variable>...): turns "a|b" into a CMake list, in place.
macro(split_list)
  foreach(_variable ${ARGN})
    string(REPLACE "|" ";" ${_variable} "${${_variable}}")
  endforeach()
endmacro()

# The version's three numbers in VERSION_MAJOR, _MINOR and _PATCH.
macro(split_version version)
  string(REGEX MATCH "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$" _matched "${version}")
  if(NOT _matched)
    message(FATAL_ERROR "not a version: ${version}")
  endif()
  set(VERSION_MAJOR ${CMAKE_MATCH_1})
  set(VERSION_MINOR ${CMAKE_MATCH_2})
  set(VERSION_PATCH ${CMAKE_MATCH_3})
endmacro()
