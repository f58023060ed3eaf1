/* A mistyped #endif: the rest is not compiled, and it says so. */
void Texts(void) {
  Tr("Before");
#if 0
  Tr("Old");
#endf
  Tr("After");
}
