# Fails if the library is linked with the runtime's exception support: the
# emergency pool that a DLL keeps at every load, the throw and personality
# routines, or the guard of local statics (and, in a DLL, winpthread, which
# allocates its locks on first use). Given MAP, reads the DLL's link map, in
# which the archive members linked in are named; given LIBRARY and NM, the
# symbols a shared library needs from elsewhere.
set(forbidden "eh_alloc" "__cxa_allocate_exception" "__cxa_throw" "__cxa_rethrow" "__gxx_personality"
    "__cxa_guard_acquire" "_Unwind_Resume")
if(DEFINED MAP)
  file(READ ${MAP} text)
  # The archives searched are listed whether or not anything was taken.
  string(REGEX REPLACE "\nLOAD [^\n]*" "" text "${text}")
  list(APPEND forbidden "libgcc_eh\\.a\\(" "pthread[^\n]*\\.a\\(")
  set(what "the link map ${MAP}")
  set(sign "objects\\.a\\(dictionary_map")
elseif(DEFINED LIBRARY AND DEFINED NM)
  execute_process(COMMAND ${NM} -D --undefined-only ${LIBRARY} OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${LIBRARY}")
  endif()
  set(what "the undefined symbols of ${LIBRARY}")
  set(sign "malloc")
else()
  message(FATAL_ERROR "give MAP, or LIBRARY and NM")
endif()
# A sign that the right file was read, so that an empty one cannot pass.
if(NOT text MATCHES "${sign}")
  message(FATAL_ERROR "${what} does not look like the library's")
endif()
set(found "")
set(shown 0)
foreach(pattern IN LISTS forbidden)
  string(REGEX MATCHALL "[^\n]*${pattern}[^\n]*" lines "${text}")
  foreach(line IN LISTS lines)
    math(EXPR shown "${shown} + 1")
    if(shown LESS_EQUAL 20)
      string(STRIP "${line}" line)
      string(APPEND found "\n  ${line}")
    endif()
  endforeach()
endforeach()
if(NOT found STREQUAL "")
  message(FATAL_ERROR "the exception runtime is linked in, in ${what}:${found}")
endif()
message(STATUS "no exception runtime in ${what}")
