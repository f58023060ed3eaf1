# The sample in German, Hebrew and the pseudo-translation that tolka2-extract
# and tolka2-pseudo make of it (as make demo does): tolka2-fit finds exactly
# the label that the pseudo-translation's picture shows cut off, "Archive
# name:", and nothing in German or Hebrew; it takes Hebrew for right to left.
# With --pictures, the contact sheet pictures the dialog and the menu in the
# built-in texts and in each language, and lists the finding.
# Inputs: RUN, BIN, SUFFIX, ROOT (the project), WORK, EXPECTED.
cmake_policy(VERSION 3.25)
string(REPLACE "|" ";" RUN "${RUN}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run)
  execute_process(COMMAND ${RUN} ${ARGN} WORKING_DIRECTORY ${ROOT}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  string(REPLACE "\r\n" "\n" output "${output}")
  set(status "${status}" PARENT_SCOPE)
  set(output "${output}" PARENT_SCOPE)
  set(errors "${errors}" PARENT_SCOPE)
endfunction()

run(${BIN}/tolka2-extract${SUFFIX} --keyword BUILT_IN -o Z:${WORK}/template.lang samples/sample.rc samples/built_in_texts.h)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tolka2-extract: ${status} ${errors}")
endif()
run(${BIN}/tolka2-pseudo${SUFFIX} -o Z:${WORK}/pseudo.lang Z:${WORK}/template.lang)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tolka2-pseudo: ${status} ${errors}")
endif()

file(RELATIVE_PATH pseudo ${ROOT} ${WORK}/pseudo.lang)
file(RELATIVE_PATH german ${ROOT} ${BIN}/lang/de.lang)
file(RELATIVE_PATH hebrew ${ROOT} ${BIN}/lang/he.lang)
run(${BIN}/tolka2-fit${SUFFIX} --script samples/sample.rc --tab "IDC_TABS=General|Folders|About"
    --pictures Z:${WORK}/pictures Z:${BIN}/tolka2-sample${SUFFIX} ${german} ${hebrew} ${pseudo})
file(READ ${EXPECTED} expected)
string(REPLACE "@PSEUDO@" "${pseudo}" expected "${expected}")
string(REGEX MATCHALL "[^\n]*\\[fit\\]\n" found "${output}")
string(CONCAT found ${found})
if(NOT status EQUAL 1 OR NOT found STREQUAL expected)
  message(FATAL_ERROR "tolka2-fit on the sample: exit status ${status} (expected 1); findings:\n${found}\n"
                      "expected:\n${expected}\nwhole output:\n${output}${errors}")
endif()
foreach(summary
    "built-in texts: 23 measured, 0 not fitting\n"
    "${german}: 22 translated texts measured, 0 not fitting; left to right: 0% "
    "${hebrew}: 23 translated texts measured, 0 not fitting; right to left: [0-9]+% of the letters of its translations are Hebrew\n"
    "${pseudo}: 23 translated texts measured, 1 not fitting; left to right")
  if(NOT output MATCHES "${summary}")
    message(FATAL_ERROR "tolka2-fit's summary lacks \"${summary}\":\n${output}")
  endif()
endforeach()

set(sheet ${WORK}/pictures/index.html)
if(NOT EXISTS ${sheet})
  message(FATAL_ERROR "tolka2-fit --pictures wrote no ${sheet}:\n${output}${errors}")
endif()
file(READ ${sheet} page)
string(REGEX MATCHALL "<img [^>]*src=\"[^\"]+\"" images "${page}")
list(LENGTH images count)
if(NOT count EQUAL 8)
  message(FATAL_ERROR "the contact sheet shows ${count} pictures, not the dialog and the menu in 4 languages:\n${page}")
endif()
foreach(image ${images})
  string(REGEX REPLACE ".*src=\"([^\"]+)\"" "\\1" file "${image}")
  if(NOT EXISTS ${WORK}/pictures/${file})
    message(FATAL_ERROR "the contact sheet shows ${file}, which is not in the folder")
  endif()
endforeach()
if(NOT page MATCHES "needs 127 px")
  message(FATAL_ERROR "the contact sheet does not list the finding:\n${page}")
endif()
