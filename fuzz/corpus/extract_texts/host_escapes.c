/* Numeric escapes are bytes of the host's code page. */
void Escapes(void) {
  Tr("\xC0\xE1\xE2 \xC9 \x96 \311");
  Tr("Café, \xE9");
}
