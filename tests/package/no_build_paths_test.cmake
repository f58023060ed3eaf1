# No shipped file names the machine it was built on: every file of both zips
# and of the Debian package (control files included, compressed files
# unpacked) is searched for the source and build folders and for /tmp paths.
# Inputs: ZIPS, DEB, WORK_DIR, FORBIDDEN (the texts to look for).
include(${CMAKE_CURRENT_LIST_DIR}/package_test_support.cmake)
split_list(ZIPS FORBIDDEN)

set(patterns)
foreach(text ${FORBIDDEN})
  list(APPEND patterns -e ${text})
endforeach()

# A planted path is found: the search itself works.
file(REMOVE_RECURSE ${WORK_DIR})
list(GET FORBIDDEN 0 planted)
file(WRITE ${WORK_DIR}/planted/file.bin "binary\n\n${planted}/lib/x.o\n")
execute_process(COMMAND grep -r -a -l -F ${patterns} ${WORK_DIR}/planted OUTPUT_VARIABLE found)
if(NOT found MATCHES "file\\.bin")
  message(FATAL_ERROR "the search for build paths misses a planted one")
endif()

set(scan ${WORK_DIR}/scan)
foreach(zip ${ZIPS})
  get_filename_component(name ${zip} NAME_WE)
  file(MAKE_DIRECTORY ${scan}/${name})
  run("unpacking ${zip}" ${CMAKE_COMMAND} -E chdir ${scan}/${name} ${CMAKE_COMMAND} -E tar xf ${zip})
endforeach()
run("unpacking ${DEB}" dpkg-deb -R ${DEB} ${scan}/deb)
file(GLOB_RECURSE compressed ${scan}/*.gz)
foreach(file ${compressed})
  run("unpacking ${file}" gzip -dc ${file})
  file(WRITE ${file}.unpacked "${last_output}")
endforeach()

file(GLOB_RECURSE files ${scan}/*)
list(LENGTH files count)
execute_process(COMMAND grep -r -a -o -F ${patterns} ${scan} RESULT_VARIABLE status OUTPUT_VARIABLE found)
if(status EQUAL 0)
  message(FATAL_ERROR "shipped files name build paths:\n${found}")
elseif(NOT status EQUAL 1)
  message(FATAL_ERROR "grep failed (${status})")
endif()
message(STATUS "${count} shipped files, none naming ${FORBIDDEN}")
