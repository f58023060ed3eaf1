# The sample in German, Hebrew and the pseudo-translation that tolka2-extract
# and tolka2-pseudo make of it (as make demo does): tolka2-fit finds exactly
# the label that the pseudo-translation's picture shows cut off, "Archive
# name:", and nothing in German or Hebrew; it takes Hebrew for right to left.
# With --pictures and the tab control's pages, the contact sheet pictures
# the dialog, each of its pages and the menu in the built-in texts and in
# each language, and lists the finding under its page.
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
# The tab pages' controls, as samples/settings_dialog.cpp shows them.
set(general IDC_SCHEDULE_GROUP IDC_DAILY IDC_WEEKLY IDC_MONTHLY IDC_COMPRESS IDC_VERIFY IDC_HIDDEN
    IDC_NAME_LABEL IDC_NAME IDC_CHECK_LABEL IDC_CHECK_RESULT IDC_RECENT_LABEL IDC_RECENT
    IDC_COLD_NOTE IDC_SUMMARY IDC_GUIDE IDC_APPLY_HINT)
list(JOIN general "," general)
run(${BIN}/tolka2-fit${SUFFIX} --script samples/sample.rc --tab "IDC_TABS=General|Folders|About"
    --page IDC_TABS:1=${general} --page IDC_TABS:2=IDC_FOLDERS_LABEL,IDC_FOLDERS,IDC_ADD,IDC_REMOVE
    --page IDC_TABS:3=IDC_VERSION,IDC_ABOUT_TEXT --pictures Z:${WORK}/pictures Z:${BIN}/tolka2-sample${SUFFIX} ${german} ${hebrew} ${pseudo})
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
# In 4 languages: the dialog with all its controls, each of its 3 pages,
# and the menu.
if(NOT count EQUAL 20)
  message(FATAL_ERROR "the contact sheet shows ${count} pictures, not the dialog, its 3 pages and the menu in 4 languages:\n${page}")
endif()
if(errors MATCHES "warning: --page")
  message(FATAL_ERROR "a --page of the sample names nothing:\n${errors}")
endif()
# The rows, in order: the dialog, its pages each with the 4 pictures of
# that page, the menu; the pseudo-translation's cut-off label is on the
# page General, listed and outlined there alone.
string(REGEX MATCH "<tbody>.*</tbody>" body "${page}")
# A list of rows: no ';' (nor brackets, which hold them together) inside.
string(REPLACE ";" "<semicolon>" body "${body}")
string(REPLACE "[" "<open>" body "${body}")
string(REPLACE "]" "<close>" body "${body}")
string(REPLACE "</tr>\n<tr" "</tr>;<tr" rows "${body}")
list(LENGTH rows row_count)
set(titles "<strong>IDD_SETTINGS</strong><br><span class=.page-name.>every page at once<"
           "page 1: General" "page 2: Folders" "page 3: About" "menu<br><code>#100")
if(NOT row_count EQUAL 5)
  message(FATAL_ERROR "the contact sheet has ${row_count} rows, not 5:\n${page}")
endif()
foreach(at RANGE 0 4)
  list(GET rows ${at} row)
  list(GET titles ${at} title)
  if(NOT row MATCHES "${title}")
    message(FATAL_ERROR "row ${at} is not ${title}:\n${row}")
  endif()
  string(REGEX MATCHALL "<img src=\"[^\"]+\"" row_images "${row}")
  list(LENGTH row_images row_image_count)
  string(REGEX MATCHALL "<img src=\"[^\"]+~page${at}\\.png\"" page_images "${row}")
  list(LENGTH page_images page_image_count)
  if(NOT row_image_count EQUAL 4 OR (at GREATER 0 AND at LESS 4 AND NOT page_image_count EQUAL 4))
    message(FATAL_ERROR "row ${at} (${title}) does not show its 4 pictures:\n${row}")
  endif()
  if((at EQUAL 1) AND NOT row MATCHES "needs 127 px")
    message(FATAL_ERROR "the page General does not list the pseudo-translation's finding:\n${row}")
  endif()
  if(NOT at EQUAL 1 AND row MATCHES "needs 127 px")
    message(FATAL_ERROR "row ${at} (${title}) lists the finding of the page General:\n${row}")
  endif()
endforeach()
foreach(image ${images})
  string(REGEX REPLACE ".*src=\"([^\"]+)\"" "\\1" file "${image}")
  if(NOT EXISTS ${WORK}/pictures/${file})
    message(FATAL_ERROR "the contact sheet shows ${file}, which is not in the folder")
  endif()
endforeach()
if(NOT page MATCHES "needs 127 px")
  message(FATAL_ERROR "the contact sheet does not list the finding:\n${page}")
endif()
