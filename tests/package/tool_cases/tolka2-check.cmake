# tolka2-check on a small file with a line break inside a value and a
# placeholder mismatch, in text and in JSON.
tool_file(language de.lang
  "\"&Open\" = \"Ö&ffnen\"\n"
  "\"Broken\" = \"no closing quotation mark\n"
  "\"lost\" = \"verloren\"\n"
  "\"%d files\" = \"Dateien\"\n")
expect_run(tolka2-check 1
  "de\\.lang:2:[0-9]+: error: .*de\\.lang:4:[0-9]+: warning: .*%.*de\\.lang: 2 entries, 0 first-line aliases, 1 error, 1 warning"
  ${language})
expect_run(tolka2-check 1 "\"errors\": 1,.*\"status\": 1" --format json ${language})
tool_file(clean clean.lang "\"&Open\" = \"Ö&ffnen\"\n")
expect_run(tolka2-check 0 "clean\\.lang: 1 entry, 0 first-line aliases, 0 errors, 0 warnings" ${clean})
