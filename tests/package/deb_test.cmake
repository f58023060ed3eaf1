# Checks the Debian package of the translator tools: its control fields,
# its files (every tool in /usr/bin with a manual page, the licence as the
# copyright file), that apt can resolve its dependencies here, and runs every
# tool unpacked from it.
# Inputs: DEB, WORK_DIR, TOOLS, VERSION, SOURCE_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/package_test_support.cmake)
split_list(TOOLS)

get_filename_component(deb_name ${DEB} NAME)
run("dpkg --print-architecture" dpkg --print-architecture)
string(STRIP "${last_output}" architecture)
expect_equal("the package's file name" "${deb_name}" "tolka2-tools_${VERSION}_${architecture}.deb")

foreach(pair Package=tolka2-tools Version=${VERSION} Architecture=${architecture} Section=devel
             Priority=optional)
  string(REPLACE "=" ";" pair ${pair})
  list(GET pair 0 field)
  list(GET pair 1 expected)
  run("reading ${field}" dpkg-deb -f ${DEB} ${field})
  string(STRIP "${last_output}" value)
  expect_equal("control field ${field}" "${value}" "${expected}")
endforeach()
run("reading Depends" dpkg-deb -f ${DEB} Depends)
foreach(library libc6 libstdc\\+\\+6)
  if(NOT last_output MATCHES "(^|, )${library}( |,|$)")
    message(FATAL_ERROR "Depends lacks ${library}: ${last_output}")
  endif()
endforeach()
foreach(field Maintainer Description)
  run("reading ${field}" dpkg-deb -f ${DEB} ${field})
  if(last_output STREQUAL "" OR last_output STREQUAL "\n")
    message(FATAL_ERROR "control field ${field} is empty")
  endif()
endforeach()

# Contents: mode, owner and path of every file.
run("listing the package" dpkg-deb -c ${DEB})
string(REPLACE "\n" ";" entries "${last_output}")
set(files)
foreach(entry ${entries})
  if(entry MATCHES "^([-a-z]+) ([^ ]+) +[0-9]+ [^ ]+ [^ ]+ \\./(.*[^/])$")
    list(APPEND files ${CMAKE_MATCH_3})
    set(mode_${CMAKE_MATCH_3} ${CMAKE_MATCH_1})
    expect_equal("owner of /${CMAKE_MATCH_3}" "${CMAKE_MATCH_2}" "root/root")
  endif()
endforeach()
set(expected_files usr/share/doc/tolka2-tools/copyright usr/share/doc/tolka2-tools/README.md.gz
                   usr/share/doc/tolka2-tools/changelog.gz)
foreach(tool ${TOOLS})
  list(APPEND expected_files usr/bin/${tool} usr/share/man/man1/${tool}.1.gz)
  expect_equal("mode of /usr/bin/${tool}" "${mode_usr/bin/${tool}}" "-rwxr-xr-x")
endforeach()
list(SORT files)
list(SORT expected_files)
expect_equal("the package's files" "${files}" "${expected_files}")

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
run("unpacking the package" dpkg-deb -x ${DEB} ${WORK_DIR}/root)
set(root ${WORK_DIR}/root)
file(SHA256 ${root}/usr/share/doc/tolka2-tools/copyright shipped)
file(SHA256 ${SOURCE_DIR}/LICENSE original)
expect_equal("the copyright file against LICENSE" "${shipped}" "${original}")

foreach(tool ${TOOLS})
  run("unpacking the manual page of ${tool}" gzip -dc ${root}/usr/share/man/man1/${tool}.1.gz)
  string(TOUPPER ${tool} title)
  foreach(part "\n.TH ${title} \"1\" " "\n.SH NAME\n${tool} \\- " "\n.SH SYNOPSIS\n" "\n.SH OPTIONS\n"
               "\\fB\\-\\-version\\fR")
    string(FIND "${last_output}" "${part}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the manual page of ${tool} lacks \"${part}\":\n${last_output}")
    endif()
  endforeach()
endforeach()

find_program(APT_GET apt-get)
if(APT_GET)
  # Would `apt-get install ./<package>` find every dependency on this system?
  run("apt-get install --simulate" ${APT_GET} install --simulate ${DEB})
  if(NOT last_output MATCHES "\nInst tolka2-tools ")
    message(FATAL_ERROR "apt-get would not install the package:\n${last_output}")
  endif()
endif()

# Every tool, run from the unpacked package.
set(BIN_DIR ${root}/usr/bin)
set(SUFFIX "")
set(RUNNER "")
set(PATH_PREFIX "")
set(WORK_DIR ${WORK_DIR}/runs)
list(JOIN TOOLS "|" TOOLS)
include(${CMAKE_CURRENT_LIST_DIR}/tools_test.cmake)
message(STATUS "${deb_name}: complete, every tool runs from it")
