# Runs every translator tool of a package: --version, --help and the tool's
# own real run in tool_cases/<tool>.cmake. Used by the zip tests (under Wine)
# and, through include(), by the Debian package test.
# Inputs: BIN_DIR, SUFFIX (".exe" or empty), RUNNER (the emulator, or empty),
# PATH_PREFIX ("Z:" under Wine, else empty), TOOLS, VERSION, WORK_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/package_test_support.cmake)
split_list(RUNNER TOOLS)

# run_tool(<tool> <argument>...): the tool's exit status in tool_status and
# its standard output and error in tool_output (line ends as LF).
function(run_tool tool)
  execute_process(COMMAND ${RUNNER} ${BIN_DIR}/${tool}${SUFFIX} ${ARGN} WORKING_DIRECTORY ${WORK_DIR}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REPLACE "\r\n" "\n" output "${output}")
  set(tool_status "${status}" PARENT_SCOPE)
  set(tool_output "${output}" PARENT_SCOPE)
endfunction()

# tool_file(<variable> <name> <text>...): writes the texts into a file for a
# tool to read and gives its path as the tool sees it.
function(tool_file variable name)
  string(CONCAT content ${ARGN})
  file(WRITE ${WORK_DIR}/${name} "${content}")
  set(${variable} "${PATH_PREFIX}${WORK_DIR}/${name}" PARENT_SCOPE)
endfunction()

# expect_run(<tool> <status> <regex> <argument>...)
function(expect_run tool status regex)
  run_tool(${tool} ${ARGN})
  if(NOT tool_status STREQUAL "${status}" OR NOT tool_output MATCHES "${regex}")
    message(FATAL_ERROR "${tool} ${ARGN}: exit status ${tool_status} (expected ${status}), output "
                        "not matching \"${regex}\":\n${tool_output}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
foreach(tool ${TOOLS})
  string(REPLACE "+" "\\+" name_pattern ${tool})
  expect_run(${tool} 0 "^${name_pattern} \\(tolka2\\) ${VERSION}\n" --version)
  expect_run(${tool} 0 "^Usage: ${name_pattern} .*--version" --help)
  set(case ${CMAKE_CURRENT_LIST_DIR}/tool_cases/${tool}.cmake)
  if(NOT EXISTS ${case})
    message(FATAL_ERROR "${tool} has no real run in tests/package/tool_cases/${tool}.cmake")
  endif()
  include(${case})
  message(STATUS "${tool}${SUFFIX}: --version, --help and a real run")
endforeach()
