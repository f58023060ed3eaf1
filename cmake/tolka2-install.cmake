# Install layout: bin/ (tolka2.dll, the tools), lib/ (the import libraries),
# include/tolka2.h, lib/cmake/tolka2/ (the package configuration) and, in
# the Windows packages, the licence, the README and the changelog at the top.
# The tools install themselves (tolka2_add_tool).
include(CMakePackageConfigHelpers)

set(tolka2_config_dir lib/cmake/tolka2)

install(TARGETS tolka2 EXPORT tolka2Targets
  RUNTIME DESTINATION bin
  LIBRARY DESTINATION lib
  ARCHIVE DESTINATION lib)
install(FILES ${TOLKA2_INCLUDE_DIR}/tolka2.h DESTINATION include)
install(EXPORT tolka2Targets NAMESPACE tolka2:: DESTINATION ${tolka2_config_dir})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/tolka2Config.cmake.in
  ${PROJECT_BINARY_DIR}/tolka2Config.cmake INSTALL_DESTINATION ${tolka2_config_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tolka2ConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/tolka2Config.cmake ${PROJECT_BINARY_DIR}/tolka2ConfigVersion.cmake
  DESTINATION ${tolka2_config_dir})

if(TOLKA2_WINDOWS)
  # The import library for MSVC hosts, made from the module-definition file.
  find_program(TOLKA2_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(tolka2_msvc_def ${PROJECT_SOURCE_DIR}/src/tolka2-x86.def)
    # x86 hosts call the decorated stdcall names; the DLL exports them plain.
    set(tolka2_msvc_machine -m i386 -k)
  else()
    set(tolka2_msvc_def ${PROJECT_SOURCE_DIR}/src/tolka2.def)
    set(tolka2_msvc_machine -m i386:x86-64)
  endif()
  set(tolka2_msvc_lib ${CMAKE_ARCHIVE_OUTPUT_DIRECTORY}/tolka2.lib)
  add_custom_command(OUTPUT ${tolka2_msvc_lib}
    COMMAND ${TOLKA2_LLVM_DLLTOOL} ${tolka2_msvc_machine} -D tolka2.dll -d ${tolka2_msvc_def} -l ${tolka2_msvc_lib}
    DEPENDS ${tolka2_msvc_def}
    COMMENT "Import library for MSVC hosts: tolka2.lib"
    VERBATIM)
  add_custom_target(tolka2_msvc_import_library ALL DEPENDS ${tolka2_msvc_lib})
  install(FILES ${tolka2_msvc_lib} DESTINATION lib)

  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md
          DESTINATION .)
  # The pictures the README shows, and the sample hosts it points to: their
  # sources, resource scripts and language files.
  file(GLOB tolka2_readme_pictures ${PROJECT_SOURCE_DIR}/docs/*.png)
  install(FILES ${tolka2_readme_pictures} DESTINATION docs)
  file(GLOB tolka2_sample_sources ${PROJECT_SOURCE_DIR}/samples/*.cpp ${PROJECT_SOURCE_DIR}/samples/*.h
       ${PROJECT_SOURCE_DIR}/samples/*.rc ${PROJECT_SOURCE_DIR}/samples/*.manifest)
  install(FILES ${tolka2_sample_sources} DESTINATION samples)
  file(GLOB tolka2_unicode_sample_sources ${PROJECT_SOURCE_DIR}/samples/unicode/*.cpp
       ${PROJECT_SOURCE_DIR}/samples/unicode/*.h ${PROJECT_SOURCE_DIR}/samples/unicode/*.rc)
  install(FILES ${tolka2_unicode_sample_sources} DESTINATION samples/unicode)
  file(GLOB tolka2_sample_languages ${PROJECT_SOURCE_DIR}/samples/lang/*.lang)
  install(FILES ${tolka2_sample_languages} DESTINATION samples/lang)
endif()
