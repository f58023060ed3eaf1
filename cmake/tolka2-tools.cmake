# What every shipped program of the project gets:
#   tolka2_add_version_resource(<target> DESCRIPTION <text>)
#     a VERSIONINFO resource (Windows builds): the project's version, the
#     product name, the file's name and description, the copyright.
#   tolka2_add_tool(<target> MANPAGE <include file> [DESCRIPTION <text>])
#     for a translator tool: the version resource, the install rule into
#     bin/ (component "tools", which the Debian package holds) and, on
#     Linux, a manual page made at build time by help2man from the tool's
#     --help and --version and the include file (its [NAME] line gives the
#     description when DESCRIPTION is left out).
set(TOLKA2_COPYRIGHT "Copyright © 2026 The tolka2 developers")
set(TOLKA2_TOOLS_COMPONENT tools)

if(NOT TOLKA2_WINDOWS)
  find_program(TOLKA2_HELP2MAN help2man)
  find_program(TOLKA2_GZIP gzip)
endif()
if(TOLKA2_HELP2MAN AND TOLKA2_GZIP)
  set(tolka2_manpages_default ON)
else()
  set(tolka2_manpages_default OFF)
endif()
option(TOLKA2_MANPAGES "Make the tools' manual pages (help2man, Linux builds)" ${tolka2_manpages_default})
if(TOLKA2_MANPAGES AND (TOLKA2_WINDOWS OR NOT TOLKA2_HELP2MAN OR NOT TOLKA2_GZIP))
  message(FATAL_ERROR "TOLKA2_MANPAGES needs a Linux build with help2man and gzip")
endif()

function(tolka2_add_version_resource target)
  cmake_parse_arguments(ARG "" "DESCRIPTION" "" ${ARGN})
  if(NOT TOLKA2_WINDOWS)
    return()
  endif()
  if(NOT ARG_DESCRIPTION)
    message(FATAL_ERROR "tolka2_add_version_resource(${target}): DESCRIPTION is missing")
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    set(TOLKA2_RC_FILE_TYPE VFT_DLL)
  else()
    set(TOLKA2_RC_FILE_TYPE VFT_APP)
  endif()
  set(TOLKA2_RC_TARGET ${target})
  set(TOLKA2_RC_DESCRIPTION "${ARG_DESCRIPTION}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc}.in @ONLY)
  # The file name comes from the target, once it is known.
  file(GENERATE OUTPUT ${rc} INPUT ${rc}.in)
  # An object library of its own, so that the target's compiler flags never
  # reach the resource compiler.
  add_library(${target}_version_resource OBJECT ${rc})
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:${target}_version_resource>)
endfunction()

function(tolka2_add_tool target)
  cmake_parse_arguments(ARG "" "MANPAGE;DESCRIPTION" "" ${ARGN})
  if(NOT ARG_MANPAGE)
    message(FATAL_ERROR "tolka2_add_tool(${target}): MANPAGE is missing")
  endif()
  get_filename_component(manpage_source ${ARG_MANPAGE} ABSOLUTE)
  if(NOT ARG_DESCRIPTION)
    # The text after "name \-" on the line that follows [NAME].
    file(STRINGS ${manpage_source} lines)
    list(FIND lines "[NAME]" at)
    math(EXPR at "${at} + 1")
    list(GET lines ${at} name_line)
    string(REGEX REPLACE "^[^ ]+ +\\\\- +" "" ARG_DESCRIPTION "${name_line}")
  endif()

  tolka2_add_version_resource(${target} DESCRIPTION "${ARG_DESCRIPTION}")
  install(TARGETS ${target} RUNTIME DESTINATION bin COMPONENT ${TOLKA2_TOOLS_COMPONENT})
  set_property(GLOBAL APPEND PROPERTY TOLKA2_TOOLS ${target})

  if(TOLKA2_MANPAGES)
    set(page ${PROJECT_BINARY_DIR}/man/${target}.1)
    add_custom_command(OUTPUT ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
      COMMAND ${TOLKA2_HELP2MAN} --locale=C.UTF-8 --no-info --section=1 --include=${manpage_source} --output=${page}
              $<TARGET_FILE:${target}>
      COMMAND ${CMAKE_COMMAND} -DPAGE=${page} -P ${PROJECT_SOURCE_DIR}/cmake/manpage-verbatim.cmake
      COMMAND ${TOLKA2_GZIP} -9nf ${page}
      DEPENDS ${target} ${manpage_source} ${PROJECT_SOURCE_DIR}/cmake/manpage-verbatim.cmake
      COMMENT "Manual page ${target}(1)"
      VERBATIM)
    add_custom_target(${target}_manpage ALL DEPENDS ${page}.gz)
    install(FILES ${page}.gz DESTINATION share/man/man1 COMPONENT ${TOLKA2_TOOLS_COMPONENT})
  endif()
endfunction()

# The tools the tree declares, one a line, for the package tests.
function(tolka2_write_tool_list)
  get_property(tools GLOBAL PROPERTY TOLKA2_TOOLS)
  list(JOIN tools "\n" text)
  file(WRITE ${PROJECT_BINARY_DIR}/tolka2-tools.txt "${text}\n")
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL tolka2_write_tool_list)
