// Built-in strings that the sample sets or formats at run time, in the ANSI
// code page (Windows-1252): 0x96 is the en dash.
#pragma once

namespace texts {

inline constexpr const char* kCaption = "Archive settings \x96 tolka2 sample";
inline constexpr const char* kTabGeneral = "General";
inline constexpr const char* kTabFolders = "Folders";
inline constexpr const char* kTabAbout = "About";
inline constexpr const char* kCheckResult = "No errors were found.";
// Formatted with the archive counts: up to date, then all.
inline constexpr const char* kSummaryFormat = "%d of %d archives are up to date.";
// Formatted with the version and the number of languages.
inline constexpr const char* kVersionFormat = "Version %s, with %d languages";

}  // namespace texts
