# Installs the build tree into a fresh prefix, builds the small host against
# the installed package and runs it under Wine.
# Inputs: BUILD_DIR, SOURCE_DIR, WORK_DIR, TOOLCHAIN, GENERATOR, WINE_RUN
# (the emulator command, a list).
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(run step)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${step} failed (${result}):\n${output}")
  endif()
  set(last_output "${output}" PARENT_SCOPE)
endfunction()

run("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix)
foreach(file bin/tolka2.dll lib/libtolka2.dll.a lib/tolka2.lib include/tolka2.h
             lib/cmake/tolka2/tolka2Config.cmake lib/cmake/tolka2/tolka2ConfigVersion.cmake)
  if(NOT EXISTS ${WORK_DIR}/prefix/${file})
    message(FATAL_ERROR "the installed package lacks ${file}")
  endif()
endforeach()

# A cross toolchain searches packages only below its own root, so the host
# names the package's folder.
run("configure" ${CMAKE_COMMAND} -S ${SOURCE_DIR}/host -B ${WORK_DIR}/build -G ${GENERATOR}
    -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -Dtolka2_DIR=${WORK_DIR}/prefix/lib/cmake/tolka2
    -DCMAKE_BUILD_TYPE=Release)
run("build" ${CMAKE_COMMAND} --build ${WORK_DIR}/build)

file(WRITE ${WORK_DIR}/de.lang "// test\n\"&Open\\tCtrl+O\" = \"Ö&ffnen\\tStrg+O\"\n")
foreach(host host_package host_msvc_import)
  # Drive Z: of the Wine prefix is the Unix root.
  run("${host}" ${WINE_RUN} ${WORK_DIR}/build/${host}.exe Z:${WORK_DIR}/de.lang)
  message(STATUS "${host}: ${last_output}")
endforeach()
