# tolka2-extract on a small resource script and a source: the template holds
# the dialog's, the menu's and the call's texts, and a character that code
# page 1252 lacks is a warning.
tool_file(script app.rc
  "IDD_X DIALOG 0, 0, 10, 10\nCAPTION \"Settings\"\nBEGIN\n  LTEXT \"Archive &name:\", -1, 0, 0, 9, 9\nEND\n"
  "IDR_X MENU\nBEGIN\n  MENUITEM \"&Open...\\tCtrl+O\", 1\nEND\n")
tool_file(source main.c "void F(void) { Tr(\"Done ✓\"); }\n")
expect_run(tolka2-extract 0
  "// Texts to translate.*\"Settings\" = \"\".*\"Archive &name:\" = \"\".*\"&Open\\.\\.\\.\\\\tCtrl\\+O\" = \"\".*\"Done ✓\" = \"\""
  --keyword Tr ${script} ${source})
expect_run(tolka2-extract 0 "main\\.c:1:[0-9]+: warning: [^\n]*U\\+2713" --keyword Tr ${script} ${source})
