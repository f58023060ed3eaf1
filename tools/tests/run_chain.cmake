# Two versions of a program through the translator's tools, as a project
# uses them: extract a template of version 1, load its filled translation,
# extract version 2, merge (twice: the second changes nothing), pseudo-
# translate, and check every file written. After each step the library
# itself loads the file and looks up the host's texts (translate_probe).
#   -DRUN=emulator|...  -DBIN=folder of the programs  -DSUFFIX=.exe or ""
#   -DFIXTURES=...  -DEXPECTED=...  -DWORK=scratch folder
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" run "${RUN}")
file(REMOVE_RECURSE "${WORK}")
file(COPY "${FIXTURES}/" DESTINATION "${WORK}")
set(failures "")

# tool(NAME DIR STATUS ARGS...): runs BIN/NAME in WORK/DIR; its output in
# `out` and `err`.
function(tool name dir status)
  execute_process(COMMAND ${run} "${BIN}/${name}${SUFFIX}" ${ARGN}
    WORKING_DIRECTORY "${WORK}/${dir}" OUTPUT_VARIABLE o ERROR_VARIABLE e RESULT_VARIABLE s)
  if(NOT s STREQUAL status)
    string(APPEND failures "${name} ${ARGN}: exit status ${s}, expected ${status}\n${e}\n")
  endif()
  set(out "${o}" PARENT_SCOPE)
  set(err "${e}" PARENT_SCOPE)
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# same(WHAT TEXT EXPECTED-FILE)
function(same what text expected)
  file(READ "${EXPECTED}/${expected}" wanted)
  if(NOT text STREQUAL wanted)
    string(APPEND failures "${what} differs from ${expected}:\n--- got\n${text}--- expected\n${wanted}")
    set(failures "${failures}" PARENT_SCOPE)
  endif()
endfunction()

# probe(LANGUAGE-FILE HOST-TEXTS EXPECTED-FILE)
function(probe file hosts expected)
  tool(translate_probe . 0 ${file} ${hosts})
  same("the lookups in ${file}" "${out}" ${expected})
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# Version 1: the template loads and translates nothing; the translation
# made from it is that template filled in (merging changes nothing).
tool(tolka2-extract v1 0 -k Tr -k BUILT_IN -o ../template-v1.lang app.rc app.c)
same("extracting version 1 reports" "${err}" nothing.txt)
probe(template-v1.lang host-v1.txt probe-template-v1.out)
tool(tolka2-merge . 0 de-v1.lang template-v1.lang)
same("the filled translation merged with its own template" "${out}" ../fixtures/de-v1.lang)
same("merging the filled translation reports" "${err}" merge-v1.err)
probe(de-v1.lang host-v1.txt probe-de-v1.out)

# Version 2: the translation brought up to date in place, then again.
tool(tolka2-extract v2 0 -k Tr -k BUILT_IN -o ../template-v2.lang app.rc app.c)
file(COPY_FILE "${WORK}/de-v1.lang" "${WORK}/de.lang")
tool(tolka2-merge . 0 -o de.lang de.lang template-v2.lang)
file(READ "${WORK}/de.lang" merged)
same("the translation merged with version 2" "${merged}" de-v2.lang)
same("merging with version 2 reports" "${err}" merge-v2.err)
tool(tolka2-merge . 0 -o de.lang de.lang template-v2.lang)
file(READ "${WORK}/de.lang" merged)
same("the translation merged with version 2 again" "${merged}" de-v2.lang)
same("merging again reports" "${err}" merge-v2-again.err)
probe(de.lang host-v2.txt probe-de-v2.out)

# Pseudo-translations of version 2, both ways.
tool(tolka2-pseudo . 0 -o pseudo.lang template-v2.lang)
probe(pseudo.lang host-v2.txt probe-pseudo-v2.out)
tool(tolka2-pseudo . 0 --rtl -o pseudo-rtl.lang template-v2.lang)
probe(pseudo-rtl.lang host-v2.txt probe-pseudo-rtl-v2.out)

# Every file written checks without errors; the pseudo-translations without
# warnings too.
tool(tolka2-check . 0 template-v1.lang template-v2.lang de.lang)
tool(tolka2-check . 0 --strict pseudo.lang pseudo-rtl.lang)
same("checking the pseudo-translations" "${out}" check-pseudo.out)

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
