# The fixture's dialogs: fit_fixture_texts writes translations that fit by
# one pixel or miss by one and the findings due on them; tolka2-fit must
# report exactly those, left to right and mirrored right to left.
# Inputs: RUN (the emulator, | between words), FIT, HELPER, FIXTURE, BROKEN,
# SOURCE, WORK.
cmake_policy(VERSION 3.25)
string(REPLACE "|" ";" RUN "${RUN}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${SOURCE}/fit_fixture.rc ${SOURCE}/fit_fixture.h DESTINATION ${WORK})

function(run)
  execute_process(COMMAND ${RUN} ${ARGN} WORKING_DIRECTORY ${WORK}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  string(REPLACE "\r\n" "\n" output "${output}")
  set(status "${status}" PARENT_SCOPE)
  set(output "${output}" PARENT_SCOPE)
  set(errors "${errors}" PARENT_SCOPE)
endfunction()

run(${HELPER} Z:${FIXTURE} fixture.lang expected.txt)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "fit_fixture_texts failed (${status}): ${errors}")
endif()

# @IDC_NAME@ in the expected findings: the line of that control's statement.
file(STRINGS ${WORK}/fit_fixture.rc script)
file(READ ${WORK}/expected.txt expected)
set(number 0)
foreach(line IN LISTS script)
  math(EXPR number "${number} + 1")
  if(line MATCHES "^ +[A-Z]+ +\"[^\"]*\", (IDC_[A-Z_]+),")
    string(REPLACE "@${CMAKE_MATCH_1}@" "${number}" expected "${expected}")
  endif()
endforeach()
if(expected MATCHES "@")
  message(FATAL_ERROR "an expected finding names a control the script lacks:\n${expected}")
endif()
# Compared in sorted order: the helper writes them in the order it makes them.
function(sorted_lines variable text)
  string(REPLACE "\n" ";" lines "${text}")
  list(REMOVE_ITEM lines "")
  list(SORT lines)
  list(JOIN lines "\n" text)
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()
sorted_lines(expected "${expected}")

set(tabs "--tab" "IDC_TABS_FIT=Tab fits" "--tab" "IDC_TABS_MISS=Tab misses")
foreach(direction ltr rtl)
  set(rtl)
  if(direction STREQUAL "rtl")
    set(rtl --rtl fixture.lang)
  endif()
  run(${FIT} --script fit_fixture.rc ${tabs} ${rtl} Z:${FIXTURE} fixture.lang)
  string(REGEX MATCHALL "[^\n]*\\[fit\\]\n" found "${output}")
  string(CONCAT found ${found})
  sorted_lines(found "${found}")
  if(NOT status EQUAL 1 OR NOT found STREQUAL expected)
    message(FATAL_ERROR "tolka2-fit (${direction}): exit status ${status} (expected 1); findings:\n${found}\n"
                        "expected:\n${expected}\nwhole output:\n${output}${errors}")
  endif()
  if(direction STREQUAL "ltr" AND NOT output MATCHES "fixture.lang: [0-9]+ translated texts measured, 16 not fitting; left to right: 0% ")
    message(FATAL_ERROR "tolka2-fit's summary: ${output}")
  endif()
  if(direction STREQUAL "rtl" AND NOT output MATCHES "fixture.lang: [0-9]+ translated texts measured, 16 not fitting; right to left: --rtl\n")
    message(FATAL_ERROR "tolka2-fit's summary with --rtl: ${output}")
  endif()
endforeach()

# -o: the report goes to the file, nothing to the standard output.
run(${FIT} -o report.txt --script fit_fixture.rc ${tabs} Z:${FIXTURE} fixture.lang)
file(READ ${WORK}/report.txt written)
string(REPLACE "\r\n" "\n" written "${written}")
string(REGEX MATCHALL "[^\n]*\\[fit\\]\n" found "${written}")
string(CONCAT found ${found})
sorted_lines(found "${found}")
if(NOT status EQUAL 1 OR NOT output STREQUAL "" OR NOT found STREQUAL expected)
  message(FATAL_ERROR "tolka2-fit -o report.txt: ${status}, standard output \"${output}\", file:\n${written}")
endif()

# Mirrored: the control at the left edge of the template stands at the
# right edge of the dialog.
run(${FIT} --format json --script fit_fixture.rc ${tabs} --rtl fixture.lang Z:${FIXTURE} fixture.lang)
if(NOT status EQUAL 1 OR NOT output MATCHES "\"language\": \"fixture.lang\", \"rightToLeft\": true, \"rtlReason\": \"right to left: --rtl\", \"clientSize\": \\[([0-9]+),")
  message(FATAL_ERROR "tolka2-fit --format json --rtl: ${status}\n${output}${errors}")
endif()
set(width ${CMAKE_MATCH_1})
string(REGEX MATCH "\"language\": \"fixture.lang\".*" mirrored "${output}")
if(NOT mirrored MATCHES "\"controlId\": 300, \"idName\": \"IDC_LEFT_FITS\", \"rect\": \\[([0-9]+), [0-9]+, ([0-9]+),")
  message(FATAL_ERROR "no rectangle for the first static: ${mirrored}")
endif()
math(EXPR from_right "${width} - ${CMAKE_MATCH_2}")
if(NOT from_right LESS 20 OR CMAKE_MATCH_1 LESS 200)
  message(FATAL_ERROR "the first static is not mirrored: [${CMAKE_MATCH_1} .. ${CMAKE_MATCH_2}] in ${width}")
endif()

# Usage errors and inputs that cannot be read: exit status 2, the file named.
run(${FIT} Z:${FIXTURE} missing.lang)
if(NOT status EQUAL 2 OR NOT errors MATCHES "tolka2-fit: missing.lang: ")
  message(FATAL_ERROR "a missing language file: ${status} ${errors}")
endif()
run(${FIT} fit_fixture.rc)
if(NOT status EQUAL 2 OR NOT errors MATCHES "tolka2-fit: fit_fixture.rc: cannot be read as a program or library")
  message(FATAL_ERROR "a module that is none: ${status} ${errors}")
endif()
run(${FIT} --script missing.rc Z:${FIXTURE})
if(NOT status EQUAL 2 OR NOT errors MATCHES "tolka2-fit: missing.rc: ")
  message(FATAL_ERROR "a missing script: ${status} ${errors}")
endif()
run(${FIT} --rtl other.lang Z:${FIXTURE} fixture.lang)
if(NOT status EQUAL 2 OR NOT errors MATCHES "--rtl other.lang names no language file of the command line")
  message(FATAL_ERROR "--rtl for a file not given: ${status} ${errors}")
endif()
run(${FIT} --tab 999=Nowhere Z:${FIXTURE})
if(NOT status EQUAL 0 OR NOT errors MATCHES "tolka2-fit: warning: --tab 999: no dialog has a tab control of that id; its items are not measured")
  message(FATAL_ERROR "--tab for no control: ${status} ${errors}")
endif()
# --page: what names nothing is a warning, what cannot be read an error.
# Each case: its arguments joined with |, @, the exit status, @, what
# stderr says (a regular expression).
set(page_cases
  "--page|999:1=300@0@warning: --page 999:1=300: no dialog has a tab control 999. the page is not pictured"
  "--tab|IDC_TABS_FIT=Only|--script|fit_fixture.rc|--page|IDC_TABS_FIT:2=IDC_LEFT_FITS@0@warning: --page IDC_TABS_FIT:2=IDC_LEFT_FITS: the tab control IDC_TABS_FIT has 1 item, not 2. the page is not pictured"
  "--tab|318=One|--page|318:1=300,4242@0@warning: --page 318:1=300,4242: the dialog of the tab control 318 has no control 4242\n"
  "--script|fit_fixture.rc|--page|IDC_TABS_FIT:1=IDC_NOWHERE@2@--page IDC_TABS_FIT:1=IDC_NOWHERE: no script names a control IDC_NOWHERE"
  "--page|318:0=300@2@--page 318:0=300 is not CONTROL:N=ID.,ID.... with N from 1"
  "--page|318=300@2@--page 318=300 is not CONTROL:N=ID"
  "--page|318:1=300,,301@2@--page 318:1=300,,301 is not CONTROL:N=ID")
foreach(case IN LISTS page_cases)
  string(REGEX MATCH "^([^@]*)@([0-9])@(.*)$" parsed "${case}")
  string(REPLACE "|" ";" arguments "${CMAKE_MATCH_1}")
  set(wanted_status ${CMAKE_MATCH_2})
  set(wanted "${CMAKE_MATCH_3}")
  run(${FIT} ${arguments} Z:${FIXTURE})
  if(NOT status EQUAL wanted_status OR NOT errors MATCHES "${wanted}")
    message(FATAL_ERROR "${arguments}: ${status} (expected ${wanted_status}), stderr lacks \"${wanted}\":\n${errors}")
  endif()
  # A page's parts that do name something are no warning.
  if(wanted_status EQUAL 0 AND errors MATCHES "warning: --page.*warning: --page")
    message(FATAL_ERROR "${arguments}: more than one warning:\n${errors}")
  endif()
endforeach()
run(${FIT} --format xml Z:${FIXTURE})
if(NOT status EQUAL 2 OR NOT errors MATCHES "--format xml is not text or json \\(see --help\\)")
  message(FATAL_ERROR "a wrong format: ${status} ${errors}")
endif()

# A dialog resource that holds no template is named; the module's other
# dialogs are still measured (one of the older template form, with a
# built-in text that does not fit, a note), and the run ends with status 2.
run(${FIT} Z:${BROKEN})
if(NOT status EQUAL 2 OR NOT errors MATCHES "tolka2-fit: Z:[^\n]*fit_broken.dll: the dialog #101 is not measured: its template cannot be read"
   OR NOT output MATCHES "fit_broken.dll: 2 dialogs, built-in texts: 2 measured, 1 not fitting, 1 in controls not measured"
   OR NOT output MATCHES "fit_broken.dll: note: built-in text \"A built-in text far too long for its place\" needs [0-9]+ px, its static \\(dialog #102, control 2\\) has [0-9]+ px \\[fit\\]"
   OR NOT output MATCHES "fit_broken.dll: note: built-in text \"Old grid\" is not measured: its control of the class \"FITOLDGRID\" \\(dialog #102, control 3\\)")
  message(FATAL_ERROR "a dialog resource without a template: ${status}\n${output}${errors}")
endif()
