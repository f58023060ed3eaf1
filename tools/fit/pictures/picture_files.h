// The pictures folder: its creation, the files written into it and the
// names they get.
#pragma once

#include <string>

#include "wide_text.h"

namespace tkfit {

// "C:\out\index.html" from "C:\out" and "index.html".
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);

// Creates the folder and any missing parents; false with the reason when
// one cannot be made.
bool MakeFolder(const std::wstring& folder, std::string& error);

// Writes the whole file, replacing an older one of that name.
bool WriteWholeFile(const std::wstring& path, const std::string& bytes, std::string& error);

// A file name for a picture of one dialog or menu in one language: the
// resource's and the language's names with every character that is not a
// letter, digit, '.' or '-' made '_', and, when that changed something, a
// check of the exact names in hex so that two different pairs never share
// a file. A tab page's picture (`page` from 1) ends in "~pageN", which no
// other name holds.
std::wstring PictureFileName(const std::wstring& resourceName, bool isMenu, const std::string& language, int page = 0);

}  // namespace tkfit
