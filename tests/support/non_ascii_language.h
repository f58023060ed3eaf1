// A UTF-8 language file whose keys hold non-ASCII characters, for the tests
// that pass the same texts in Windows-1252 bytes. Two keys hold the raw
// byte 0x92 instead.
#pragma once

namespace tktest {

inline constexpr char kNonAsciiLanguage[] =
    "\"Don\xE2\x80\x99t save\" = \"Nicht speichern\"\n"
    "\"Loading\xE2\x80\xA6\" = \"Wird geladen\xE2\x80\xA6\"\n"
    "\"Copyright \xC2\xA9 2026\" = \"Urheberrecht \xC2\xA9 2026\"\n"
    "\"Caf\xC3\xA9 mode\" = \"Caf\xC3\xA9-Modus\"\n"
    "\"Gr\xC3\xBC\xC3\x9F" "e\" = \"Greetings\"\n"
    "\"&Gr\xC3\xBC\xC3\x9F" "e\\tCtrl+G\" = \"&Hallo\\tStrg+G\"\n"
    "\"Range \xE2\x80\x93 end\" = \"Bereich \xE2\x80\x93 Ende\"\n"
    "\"Caf\xC3\xA9 \xE2\x80\x93 menu\" = \"Caf\xC3\xA9 \xE2\x80\x93 Men\xC3\xBC\"\n"
    "\"Raw \x92 quote\" = \"Roh\"\n"
    "\"Both \x92\" = \"raw key\"\n"
    "\"Both \xE2\x80\x99\" = \"UTF-8 key\"\n"
    "\"\xC2\xA9 %d files\" = \"\xC2\xA9 Dateien\"\n"  // a placeholder lost
    "\"\xC2\xA9 %d left\" = \"noch %d \xC2\xA9\"\n"
    "\"Caf\xC3\xA9\\0x\" = \"zero inside\"\n";

}  // namespace tktest
