# tolka2-pseudo on a small template: accented, longer, in brackets, with the
# mnemonic, the accelerator and the placeholder kept.
tool_file(template app.lang "\"&Open...\\tCtrl+O\" = \"\"\n\"%d files\" = \"\"\n")
expect_run(tolka2-pseudo 0
  "\"&Open\\.\\.\\.\\\\tCtrl\\+O\" = \"\\[&O.+~+\\]\\.\\.\\.\\\\tCtrl\\+O\".*\"%d files\" = \"\\[%d .+~+\\]\""
  ${template})
