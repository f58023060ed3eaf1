# tolka2-export of a translation as PO: the header, a c-format entry, a
# review pair as a fuzzy entry and a retired one as obsolete.
tool_file(translation de.lang "// app.rc:3\n\"%d files\" = \"%d Dateien\"\n\n// review: \"Save\" = \"Speichern\"\n"
          "\"Save all\" = \"\"\n\n// retired: \"Gone\" = \"Weg\"\n")
expect_run(tolka2-export 0
  "\"Content-Type: text/plain; charset=UTF-8\\\\n\".*\"Language: de\\\\n\".*#: app.rc:3\n#, c-format\nmsgid \"%d files\"\nmsgstr \"%d Dateien\".*#, fuzzy\n#\\| msgid \"Save\"\nmsgid \"Save all\"\nmsgstr \"Speichern\".*#~ msgid \"Gone\"\n#~ msgstr \"Weg\""
  ${translation})
