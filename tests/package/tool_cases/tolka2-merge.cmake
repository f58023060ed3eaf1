# tolka2-merge of a translation with a newer template: a kept text, a
# reworded one for review, a retired one, and the summary.
tool_file(translation de.lang "\"&Open archive\" = \"Archiv &öffnen\"\n\"Cancel\" = \"Abbrechen\"\n\"Gone\" = \"Weg\"\n")
tool_file(template app.lang "\"&Open an archive\" = \"\"\n\"Cancel\" = \"\"\n")
expect_run(tolka2-merge 0
  "// review: \"&Open archive\" = \"Archiv &öffnen\"\n\"&Open an archive\" = \"\".*\"Cancel\" = \"Abbrechen\".*// retired: \"Gone\" = \"Weg\".*1 of 2 translated, 1 to review, 1 retired \\(this merge: 1 kept, 0 new, 1 new for review, 1 retired\\)"
  ${translation} ${template})
