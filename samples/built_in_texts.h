// Built-in strings that the sample sets or formats at run time, in the ANSI
// code page (Windows-1252): 0x96 is the en dash.
#pragma once

// Marks a built-in text for tolka2-extract (--keyword BUILT_IN); it stands
// for the text itself.
#define BUILT_IN(text) text

namespace texts {

inline constexpr const char* kCaption = BUILT_IN("Archive settings \x96 tolka2 sample");
inline constexpr const char* kTabGeneral = BUILT_IN("General");
inline constexpr const char* kTabFolders = BUILT_IN("Folders");
inline constexpr const char* kTabAbout = BUILT_IN("About");
inline constexpr const char* kCheckResult = BUILT_IN("No errors were found.");
// Formatted with the archive counts: up to date, then all.
inline constexpr const char* kSummaryFormat = BUILT_IN("%d of %d archives are up to date.");
// Formatted with the version and the number of languages.
inline constexpr const char* kVersionFormat = BUILT_IN("Version %s, with %d languages");

}  // namespace texts
