# tolka2-import of XLIFF 2.0 (read with the XML parser the package carries)
# into the language file it came from: a translation, a character XML
# cannot carry, the retired entry kept.
tool_file(translation de.lang "\"Open\" = \"\"\n\n// retired: \"Gone\" = \"Weg\"\n")
tool_file(xliff de.xlf
  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
  "<xliff xmlns=\"urn:oasis:names:tc:xliff:document:2.0\" version=\"2.0\" srcLang=\"en\" trgLang=\"de\">\n"
  " <file id=\"f1\"><unit id=\"u1\"><segment state=\"translated\"><source>Open</source>"
  "<target><![CDATA[&]]>Öffnen<cp hex=\"0001\"/></target></segment></unit></file>\n</xliff>\n")
string(ASCII 1 control)
expect_run(tolka2-import 0
  "\"Open\" = \"&Öffnen${control}\"\n\n// retired: \"Gone\" = \"Weg\"\n.*1 entries, 1 translated, 0 to review, 1 retired"
  --into ${translation} ${xliff})
