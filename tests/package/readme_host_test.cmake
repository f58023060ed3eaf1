# Builds the host of the README's "A host in C" against an unpacked win64 zip
# as the README says: its code block saved as host.c, and the commands of the
# README's block that begins with "# KIND", run one by one in a copy of the
# zip's folder. This machine has no Windows SDK: for clang and lld-link the
# MinGW headers and import libraries stand in for it on INCLUDE and LIB,
# with a libcmt.lib that holds only the entry point (host/readme_crt.c).
# Inputs: PACKAGE_ROOT, WORK_DIR, KIND ("MinGW" or "clang and lld-link").
include(${CMAKE_CURRENT_LIST_DIR}/package_test_support.cmake)

file(READ ${PACKAGE_ROOT}/README.md readme)
string(FIND "${readme}" "\n## A host in C\n" start)
if(start EQUAL -1)
  message(FATAL_ERROR "README.md has no section \"A host in C\"")
endif()
string(SUBSTRING "${readme}" ${start} -1 section)
string(SUBSTRING "${section}" 1 -1 section)
string(FIND "${section}" "\n## " end)
string(SUBSTRING "${section}" 0 ${end} section)

# readme_block(<variable> <opening line> <first line or "">): the text of the
# section's first fenced block that opens so (and starts with that line).
function(readme_block variable fence first)
  string(FIND "${section}" "\n${fence}\n${first}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "\"A host in C\" has no block ${fence} ${first}")
  endif()
  string(LENGTH "\n${fence}\n" skip)
  math(EXPR at "${at} + ${skip}")
  string(SUBSTRING "${section}" ${at} -1 rest)
  string(FIND "${rest}" "\n```\n" close)
  string(SUBSTRING "${rest}" 0 ${close} block)
  set(${variable} "${block}\n" PARENT_SCOPE)
endfunction()

readme_block(code "```c" "")
readme_block(commands "```sh" "# ${KIND}\n")

set(root ${WORK_DIR}/root)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${PACKAGE_ROOT}/ DESTINATION ${root})
file(WRITE ${root}/host.c "${code}")

set(environment)
if(KIND STREQUAL "clang and lld-link")
  set(sdk ${WORK_DIR}/sdk)
  file(MAKE_DIRECTORY ${sdk})
  foreach(library kernel32 user32 comctl32)
    file(COPY_FILE /usr/x86_64-w64-mingw32/lib/lib${library}.a ${sdk}/${library}.lib)
  endforeach()
  # The MinGW headers take clang for the compiler they know.
  set(environment INCLUDE=/usr/x86_64-w64-mingw32/include LIB=${sdk} "CCC_OVERRIDE_OPTIONS=# +-fgnuc-version=12")
  run("compiling the stand-in entry point" ${CMAKE_COMMAND} -E env ${environment}
      clang --target=x86_64-pc-windows-msvc -c ${CMAKE_CURRENT_LIST_DIR}/host/readme_crt.c -o ${sdk}/crt.obj)
  run("making libcmt.lib" llvm-lib /out:${sdk}/libcmt.lib ${sdk}/crt.obj)
endif()

string(REPLACE "\n" ";" lines "${commands}")
foreach(line ${lines})
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} sh -c "${line}" WORKING_DIRECTORY ${root}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the README's command failed (${status}):\n  ${line}\n${output}")
  endif()
endforeach()

run("reading the imports of host.exe" x86_64-w64-mingw32-objdump -p ${root}/host.exe)
foreach(import "DLL Name: tolka2.dll" tkLoadLang tkTranslateDialogW tkTranslateMenuW tkTranslateStrW tkReset
               "DLL Name: COMCTL32.dll")
  string(FIND "${last_output}" "${import}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "host.exe, built as the README says with ${KIND}, does not import ${import}:\n${last_output}")
  endif()
endforeach()
message(STATUS "the README's host builds with ${KIND}")
