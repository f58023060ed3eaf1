# Reads the version resource of every program in an unpacked release zip
# back under Wine and checks it against the package's version, the file's
# name and the licence's copyright line.
# Inputs: PACKAGE_ROOT, VERSION_INFO (the reader, a Windows program), WINE_RUN,
# VERSION, LICENSE.
include(${CMAKE_CURRENT_LIST_DIR}/package_test_support.cmake)
split_list(WINE_RUN)

file(STRINGS ${LICENSE} copyright REGEX "^Copyright \\(c\\) ")
string(REPLACE "(c)" "©" copyright "${copyright}")

file(GLOB programs ${PACKAGE_ROOT}/bin/*.dll ${PACKAGE_ROOT}/bin/*.exe)
set(arguments)
foreach(program ${programs})
  list(APPEND arguments Z:${program})
endforeach()
run("reading the version resources" ${WINE_RUN} ${VERSION_INFO} ${arguments})
string(REPLACE "\r" "" report "${last_output}")

# One block a file, from its "FILE:" line to the next.
string(REPLACE "\nFILE: " "\n\nFILE: " report "\n${report}")
string(REPLACE "\n\n" ";" blocks "${report}")
set(checked 0)
foreach(block ${blocks})
  if(NOT block MATCHES "^FILE: Z:([^\n]*)")
    continue()
  endif()
  get_filename_component(file ${CMAKE_MATCH_1} NAME)
  get_filename_component(name ${CMAKE_MATCH_1} NAME_WE)
  get_filename_component(extension ${CMAKE_MATCH_1} EXT)
  if(extension STREQUAL ".dll")
    set(type dll)
  else()
    set(type app)
  endif()
  foreach(line
      "FileVersionFixed=${VERSION}.0" "ProductVersionFixed=${VERSION}.0" "FileType=${type}"
      "Translation=0409,1200" "CompanyName=The tolka2 developers" "FileVersion=${VERSION}"
      "InternalName=${name}" "LegalCopyright=${copyright}" "OriginalFilename=${file}"
      "ProductName=tolka2" "ProductVersion=${VERSION}")
    string(FIND "${block}\n" "\n${line}\n" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the version resource of ${file} lacks \"${line}\":\n${block}")
    endif()
  endforeach()
  if(NOT block MATCHES "\nFileDescription=[^\n]+")
    message(FATAL_ERROR "the version resource of ${file} has no description:\n${block}")
  endif()
  math(EXPR checked "${checked} + 1")
endforeach()
list(LENGTH programs count)
expect_equal("programs with a version resource read" "${checked}" "${count}")
message(STATUS "version resources of ${count} programs:\n${report}")
