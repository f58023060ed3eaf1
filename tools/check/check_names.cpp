/*
 * Holds the table of findings a user may turn off and answers whether a given name is among them.
 * The same table serves the help text and the lookup, so a new row reaches both. A check name
 * missing from it, such as "parse" or "read", cannot be turned off.
 */
#include "check_names.h"

namespace tkcheck {

const CSwitchableCheck kSwitchableChecks[] = {
    {"format", "placeholders of another kind or order (an error)"},
    {"placeholder", "the number of '%' signs differs (the translation is never used)"},
    {"duplicate", "a key given again (a note when the translation is the same)"},
    {"key-bytes", "a key character no 8-bit string in the code page holds (a note\n"
                  "               when a Unicode program, a dialog or a menu can still pass it)"},
    {"escape", "a backslash before a letter or digit that begins no escape"},
    {"utf8", "a translation that is not well-formed UTF-8"},
    {"empty", "an empty translation"},
    {"pieces", "zero bytes (\\0) that part the translation otherwise than its\n"
               "               built-in text (a file dialog's filter: names and patterns)"},
    {"mnemonic", "the number of '&' markers differs ('&&' is a literal '&')"},
    {"accelerator", "an accelerator after a tab on one side only"},
    {"whitespace", "the leading or trailing whitespace differs"},
    {"punctuation", "the ending punctuation differs (... : ? ! .)"},
    {"missing", "with --against: a key of the reference missing from the file"},
    {"stale", "with --against: a key of the file not in the reference"},
};
// Computed here because the header declares the array without a bound, so sizeof cannot work on it
// elsewhere.
const size_t kSwitchableCheckCount = sizeof kSwitchableChecks / sizeof kSwitchableChecks[0];

bool IsSwitchable(std::string_view check) {
  // The match is exact and case-sensitive.
  for (const CSwitchableCheck& c : kSwitchableChecks) {
    if (check == c.name) return true;
  }
  return false;
}

}  // namespace tkcheck
