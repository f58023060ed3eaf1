# tolka2-fit on a module without dialogs (the library itself) and a small
# language file: nothing to create, so no display is needed; the summary
# says what was measured.
tool_file(language de.lang "\"OK\" = \"OK\"\n")
expect_run(tolka2-fit 0 "tolka2\\.dll: 0 dialogs, built-in texts: 0 measured, 0 not fitting\n.*de\\.lang: 0 translated texts measured, 0 not fitting; left to right"
  ${PATH_PREFIX}${BIN_DIR}/tolka2.dll ${language})
expect_run(tolka2-fit 2 "tolka2-fit: no module is given \\(see --help\\)")
