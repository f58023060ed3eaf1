# Builds the host in host/ against an unpacked release zip through
# find_package(tolka2) with the toolchain given, checks which import library
# the package chose for it and runs the host under Wine.
# Inputs: PACKAGE_ROOT, WORK_DIR, TOOLCHAIN, GENERATOR, WINE_RUN,
# EXPECTED_IMPORT_LIBRARY (a file name).
include(${CMAKE_CURRENT_LIST_DIR}/package_test_support.cmake)
split_list(WINE_RUN)

file(REMOVE_RECURSE ${WORK_DIR})
run("configuring the host" ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR}/host -B ${WORK_DIR} -G ${GENERATOR}
    -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -Dtolka2_DIR=${PACKAGE_ROOT}/lib/cmake/tolka2 -DCMAKE_BUILD_TYPE=Release)
run("building the host" ${CMAKE_COMMAND} --build ${WORK_DIR})

file(READ ${WORK_DIR}/import_library.txt import_library)
get_filename_component(import_library ${import_library} NAME)
expect_equal("the import library find_package(tolka2) chose" "${import_library}" "${EXPECTED_IMPORT_LIBRARY}")

file(WRITE ${WORK_DIR}/host.lang
  "// The en dash in the keys stands for the host's byte 0x96.\n"
  "\"&Open\\tCtrl+O\" = \"Ö&ffnen\\tStrg+O\"\n"
  "\"Archive – test\" = \"Archiv – Test\"\n"
  "\"Resource – test\" = \"Ressource – Test\"\n")
# Drive Z: of the Wine prefix is the Unix root.
execute_process(COMMAND ${WINE_RUN} ${WORK_DIR}/host.exe Z:${WORK_DIR}/host.lang
  WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
set(steps ok load "menu text" "literal with an en dash" "resource string with an en dash" "missing key"
    release "TOLKA2_VERSION_STRING" "execution character set" usage "wide string")
if(NOT status EQUAL 0)
  list(LENGTH steps count)
  set(step "?")
  if(status MATCHES "^[0-9]+$" AND status LESS count)
    list(GET steps ${status} step)
  endif()
  message(FATAL_ERROR "the host failed at step ${status} (${step}):\n${output}")
endif()
message(STATUS "host built with ${TOOLCHAIN} against ${import_library} ran: ${output}")
