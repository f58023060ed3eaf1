/* One Tr call whose text has characters outside ASCII. */
void F(void) {
  Tr("Café – 1252 source");
}
