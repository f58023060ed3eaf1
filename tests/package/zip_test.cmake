# Unpacks a release zip and checks what it holds: the library, every tool,
# both import libraries, the header with the package's version, the CMake
# configuration, and the licence, README (with its pictures) and changelog
# as in the source tree.
# Inputs: ZIP, UNPACK_DIR, ROOT_NAME, SOURCE_DIR, VERSION, TOOLS.
include(${CMAKE_CURRENT_LIST_DIR}/package_test_support.cmake)
split_list(TOOLS)
split_version(${VERSION})

file(REMOVE_RECURSE ${UNPACK_DIR})
file(MAKE_DIRECTORY ${UNPACK_DIR})
run("unpacking ${ZIP}" ${CMAKE_COMMAND} -E chdir ${UNPACK_DIR} ${CMAKE_COMMAND} -E tar xf ${ZIP})
set(root ${UNPACK_DIR}/${ROOT_NAME})

set(programs bin/tolka2.dll)
foreach(tool ${TOOLS})
  list(APPEND programs bin/${tool}.exe)
endforeach()
foreach(file ${programs} lib/libtolka2.dll.a lib/tolka2.lib include/tolka2.h
             lib/cmake/tolka2/tolka2Config.cmake lib/cmake/tolka2/tolka2ConfigVersion.cmake
             LICENSE README.md CHANGELOG.md)
  if(NOT EXISTS ${root}/${file})
    message(FATAL_ERROR "${ZIP} lacks ${ROOT_NAME}/${file}")
  endif()
endforeach()

file(GLOB shipped_programs RELATIVE ${root} ${root}/bin/*)
list(SORT shipped_programs)
list(SORT programs)
expect_equal("the programs in bin/" "${shipped_programs}" "${programs}")

foreach(document LICENSE README.md CHANGELOG.md)
  file(SHA256 ${root}/${document} shipped)
  file(SHA256 ${SOURCE_DIR}/${document} original)
  expect_equal("${document} against the source tree's" "${shipped}" "${original}")
endforeach()
file(READ ${root}/CHANGELOG.md changelog)
if(NOT changelog MATCHES "\n## ${VERSION} ")
  message(FATAL_ERROR "CHANGELOG.md has no section for ${VERSION}")
endif()
file(READ ${root}/README.md readme)
string(REGEX MATCHALL "\\(docs/[^)]+\\.png\\)" pictures "${readme}")
if(NOT pictures)
  message(FATAL_ERROR "README.md shows no pictures from docs/")
endif()
foreach(picture ${pictures})
  string(REGEX REPLACE "^\\((.*)\\)$" "\\1" picture "${picture}")
  if(NOT EXISTS ${root}/${picture})
    message(FATAL_ERROR "README.md shows ${picture}, which the zip lacks")
  endif()
endforeach()

file(READ ${root}/include/tolka2.h header)
foreach(part MAJOR MINOR PATCH)
  string(REGEX MATCH "#define TOLKA2_VERSION_${part} ([0-9]+)\n" found "${header}")
  expect_equal("TOLKA2_VERSION_${part} in tolka2.h" "${CMAKE_MATCH_1}" "${VERSION_${part}}")
endforeach()
string(REGEX MATCH "#define TOLKA2_VERSION_STRING \"([^\"]*)\"" found "${header}")
expect_equal("TOLKA2_VERSION_STRING in tolka2.h" "${CMAKE_MATCH_1}" "${VERSION}")
message(STATUS "${ZIP}: complete")
