# The Debian package of the translator tools, tolka2-tools_<version>_<arch>.deb:
# the "tools" component (every tolka2_add_tool program in /usr/bin with its
# manual page) and the licence, README and changelog in
# /usr/share/doc/tolka2-tools. `cpack -G DEB` in a Linux build tree makes it.
set(TOLKA2_DEB_MAINTAINER "The tolka2 developers" CACHE STRING "Maintainer field of the Debian package")

set(tolka2_deb_doc share/doc/tolka2-tools)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${tolka2_deb_doc} RENAME copyright
        COMPONENT ${TOLKA2_TOOLS_COMPONENT})
# Documents in /usr/share/doc are kept compressed.
find_program(TOLKA2_GZIP gzip REQUIRED)
set(tolka2_deb_docs)
foreach(pair README.md:README.md CHANGELOG.md:changelog)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 source)
  list(GET pair 1 name)
  set(copy ${PROJECT_BINARY_DIR}/doc/${name})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${source} ${copy}
    COMMAND ${TOLKA2_GZIP} -9nf ${copy}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source}
    VERBATIM)
  list(APPEND tolka2_deb_docs ${copy}.gz)
endforeach()
add_custom_target(tolka2_deb_docs ALL DEPENDS ${tolka2_deb_docs})
install(FILES ${tolka2_deb_docs} DESTINATION ${tolka2_deb_doc} COMPONENT ${TOLKA2_TOOLS_COMPONENT})

set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_PACKAGE_NAME tolka2-tools)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The tolka2 developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tools for translators of programs that use tolka2")
# The long description, lines of at most 80 columns.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "tolka2 translates the built-in texts of Windows desktop programs from\n"
  "language files: UTF-8 text files of quoted pairs, written by translators.\n"
  "This package holds the six tools that make and check such files:\n"
  " - tolka2-extract writes a template of a program's texts from its\n"
  "   resource scripts and C or C++ sources;\n"
  " - tolka2-merge brings a translation up to date with a newer template,\n"
  "   with reworded texts for review and removed ones kept as comments;\n"
  " - tolka2-pseudo fills a template with pseudo-translations, to try a\n"
  "   program before any translator starts;\n"
  " - tolka2-check reads a language file with the library's own parser and\n"
  "   reports every entry the library would drop and every translation it\n"
  "   would never use;\n"
  " - tolka2-export and tolka2-import carry a language file to and from\n"
  "   gettext PO and XLIFF, for translation editors and platforms.\n"
  "Each comes with its manual page.")
# The project names no home page, so the package has no Homepage field.
# Only the tools go into the package, under /usr.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};${TOLKA2_TOOLS_COMPONENT};/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TOLKA2_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies (libc6, libstdc++6, libgcc-s1) from the binaries themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
