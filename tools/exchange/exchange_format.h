// The formats the exchange tools read and write.
#pragma once

#include <string>
#include <string_view>

namespace tkexchange {

enum class Format { kPo, kPot, kXliff12, kXliff20 };

// "po", "pot", "xliff" (1.2), "xliff-1.2", "xliff-2.0"; false for another name.
bool ParseFormatName(const std::string& name, Format& format);

// From an output name's extension (.po, .pot, .xlf, .xliff); false for another.
bool FormatOfFileName(const std::string& path, Format& format);

// What a file holds: XLIFF for XML, PO otherwise.
bool LooksLikeXml(std::string_view bytes);

}  // namespace tkexchange
