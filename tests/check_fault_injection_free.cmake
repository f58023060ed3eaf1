# Fails if the shipped library (LIBRARY, read with NM) holds any of the
# fault injection that only the test build of the library carries: the
# allocation and read failures and the release observer.
execute_process(COMMAND ${NM} -C ${LIBRARY} OUTPUT_VARIABLE text RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
# A sign that the symbols were read, so that a stripped file cannot pass.
if(NOT text MATCHES "tkLoadLang" OR NOT text MATCHES "AllocateGeneral")
  message(FATAL_ERROR "${LIBRARY} shows none of the library's own symbols")
endif()
string(REGEX MATCHALL "[^\n]*(tk::faults::|ReleaseObserver|ShouldFail)[^\n]*" found "${text}")
if(found)
  list(JOIN found "\n  " lines)
  message(FATAL_ERROR "fault injection in ${LIBRARY}:\n  ${lines}")
endif()
message(STATUS "no fault injection in ${LIBRARY}")
