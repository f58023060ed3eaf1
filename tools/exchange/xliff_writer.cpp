/*
 * Builds the XLIFF text of a language file in one string, front to back. Write lays out the root,
 * the file's notes and the closing tags for either version, and calls Unit for each entry in
 * order. Text goes through Inline for sources and targets or PlainText for notes and places, and
 * both use Walk to go through it by code point; attributes have their own path. The note kinds,
 * states and code names written here are the ones the reader looks for, so a change to one needs
 * the same change there.
 */
#include <cstdio>

#include "escaped_form.h"
#include "key_forms.h"
#include "utf8.h"
#include "xliff.h"

namespace tkexchange {

namespace {

// At least four digits, more where needed: 1 gives "0001", 0x1F600 gives "1F600". Twelve bytes
// hold the eight digits of any uint32_t and the end mark.
std::string Hex4(uint32_t c) {
  char buffer[12];
  std::snprintf(buffer, sizeof buffer, "%04X", c);
  return buffer;
}

// The characters XML 1.0 allows. Surrogates, FFFE, FFFF and most control characters are out, even
// as character references; FFFD is in, so the substitute character itself passes.
bool XmlCanCarry(uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

class CXliffWriter {
 public:
  CXliffWriter(const CXliffOptions& options, const std::string& path, tklang::CDiagnostics& diagnostics)
      : options_(options), v2_(options.version == Format::kXliff20), path_(path), diagnostics_(diagnostics) {}

  // The result is moved out of out_ and inlineCodes_ keeps counting, so a writer serves for one
  // document.
  std::string Write(const tklang::CLanguageFile& file) {
    out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    if (v2_) {
      out_ += "<xliff xmlns=\"urn:oasis:names:tc:xliff:document:2.0\" version=\"2.0\" srcLang=\"" +
              Attribute(options_.sourceLanguage) + "\"";
      if (!options_.targetLanguage.empty()) out_ += " trgLang=\"" + Attribute(options_.targetLanguage) + "\"";
      out_ += ">\n <file id=\"f1\" original=\"" + Attribute(options_.original) + "\">\n";
      if (!file.header.empty() || !file.trailer.empty()) {
        out_ += "  <notes>\n";
        FileNotes(file);
        out_ += "  </notes>\n";
      }
    } else {
      out_ += "<xliff xmlns=\"urn:oasis:names:tc:xliff:document:1.2\" version=\"1.2\">\n";
      out_ += " <file original=\"" + Attribute(options_.original) + "\" datatype=\"plaintext\" source-language=\"" +
              Attribute(options_.sourceLanguage) + "\"";
      if (!options_.targetLanguage.empty()) out_ += " target-language=\"" + Attribute(options_.targetLanguage) + "\"";
      out_ += ">\n";
      if (!file.header.empty() || !file.trailer.empty()) {
        out_ += "  <header>\n";
        FileNotes(file);
        out_ += "  </header>\n";
      }
      out_ += "  <body>\n";
    }
    for (size_t i = 0; i < file.entries.size(); ++i) Unit(file.entries[i], i + 1);
    out_ += v2_ ? " </file>\n</xliff>\n" : "  </body>\n </file>\n</xliff>\n";
    return std::move(out_);
  }

 private:
  // A blank line gets a kind of its own and an empty text, so the internal marker never reaches
  // the XLIFF. The lines have no number here, hence the 0.
  void FileNotes(const tklang::CLanguageFile& file) {
    for (const std::string& line : file.header) Note(line == tklang::kBlankLine ? "header-blank" : "header", line == tklang::kBlankLine ? "" : line, 0);
    for (const std::string& line : file.trailer) Note(line == tklang::kBlankLine ? "trailer-blank" : "trailer", line == tklang::kBlankLine ? "" : line, 0);
  }

  void Note(const char* kind, const std::string& text, uint32_t line) {
    std::string body = PlainText(text, line);
    if (v2_) {
      out_ += "   <note category=\"" + std::string(kind) + "\">" + body + "</note>\n";
    } else {
      out_ += "   <note from=\"" + std::string(kind) + "\">" + body + "</note>\n";
    }
  }

  void Unit(const tklang::CEntry& entry, size_t number) {
    std::string id = std::to_string(number);
    std::string nameAttribute;
    // An escaped form may itself hold quotes or ampersands, so it is escaped for XML as well. An
    // empty nameAttribute means the source text alone gives the key back.
    if (NeedsEscapedForm(entry.pair.key)) nameAttribute = Attribute(EscapedForm(entry.pair.key));
    // Set only when the entry has a review pair and no current translation. The old translation
    // then takes the target's place: value "" with review "Open", "Öffnen" writes "Öffnen" as a
    // target to be reviewed.
    const tklang::CTextPair* review = entry.review && entry.pair.value.empty() ? &*entry.review : nullptr;
    std::string target = review != nullptr ? review->value : entry.pair.value;
    if (v2_) {
      out_ += "  <unit id=\"u" + id + "\"";
      if (!nameAttribute.empty()) out_ += " name=\"" + nameAttribute + "\"";
      out_ += ">\n";
      bool notes = !entry.comments.empty() || !entry.notes.empty() || !entry.references.empty() || entry.review;
      if (notes) {
        out_ += "   <notes>\n";
        for (const std::string& place : entry.references) Note("location", place, entry.line);
        for (const std::string& note : entry.notes) Note("developer", note, entry.line);
        for (const std::string& comment : entry.comments) Note("translator", comment, entry.line);
        if (entry.review) {
          Note("review-source", entry.review->key, entry.line);
          // Written only when the target holds the current translation. Otherwise the old one is
          // the target already, and the reader takes it from there.
          if (review == nullptr) Note("review-target", entry.review->value, entry.line);
        }
        out_ += "   </notes>\n";
      }
      // The review string closes the state attribute's quote and opens subState, whose closing
      // quote the next line adds. It must therefore not go through Attribute.
      std::string state = review != nullptr ? "initial\" subState=\"tolka2:review" : target.empty() ? "initial" : "translated";
      out_ += "   <segment state=\"" + state + "\">\n";
      out_ += "    <source xml:space=\"preserve\">" + Inline(entry.pair.key, entry.line) + "</source>\n";
      // An untranslated entry gets no <target> at all, which on import leaves the base entry's
      // translation alone; an empty target would count as one that was emptied.
      if (!target.empty() || review != nullptr)
        out_ += "    <target xml:space=\"preserve\">" + Inline(target, entry.line) + "</target>\n";
      out_ += "   </segment>\n  </unit>\n";
      return;
    }
    out_ += "   <trans-unit id=\"" + id + "\"";
    if (!nameAttribute.empty()) out_ += " resname=\"" + nameAttribute + "\"";
    out_ += " xml:space=\"preserve\">\n";
    out_ += "    <source>" + Inline(entry.pair.key, entry.line) + "</source>\n";
    // In 1.2 the state sits on the target, so a review pair writes one even if its old translation
    // is empty.
    if (!target.empty() || review != nullptr) {
      std::string state = review != nullptr ? "needs-review-translation" : "translated";
      out_ += "    <target state=\"" + state + "\">" + Inline(target, entry.line) + "</target>\n";
    }
    for (const std::string& place : entry.references) {
      size_t colon = place.rfind(':');
      out_ += "    <context-group purpose=\"location\"><context context-type=\"sourcefile\">" +
              PlainText(place.substr(0, colon), entry.line) + "</context><context context-type=\"linenumber\">" +
              PlainText(place.substr(colon + 1), entry.line) + "</context></context-group>\n";
    }
    for (const std::string& note : entry.notes) Note("developer", note, entry.line);
    for (const std::string& comment : entry.comments) Note("translator", comment, entry.line);
    if (entry.review) {
      // Holds the old translation even when the target shows it too; for a non-empty target in a
      // needs-review state the reader uses the target and takes just the old source from here.
      out_ += "    <alt-trans>\n     <source>" + Inline(entry.review->key, entry.line) + "</source>\n";
      out_ += "     <target>" + Inline(entry.review->value, entry.line) + "</target>\n    </alt-trans>\n";
    }
    out_ += "   </trans-unit>\n";
  }

  // Text for an element that holds characters only (a note, a context).
  std::string PlainText(const std::string& text, uint32_t line) {
    std::string out;
    Walk(text, line, [&](uint32_t c, std::string_view bytes) {
      if (XmlCanCarry(c)) {
        Escaped(out, c, bytes);
      } else {
        out += "\xEF\xBF\xBD";
        Lost(line, "a comment has a character XML cannot carry; U+FFFD stands for it");
      }
    });
    return out;
  }

  // Text for a source or target: characters XML cannot carry as inline codes.
  std::string Inline(const std::string& text, uint32_t line) {
    std::string out;
    Walk(text, line, [&](uint32_t c, std::string_view bytes) {
      if (XmlCanCarry(c)) {
        Escaped(out, c, bytes);
      } else if (v2_) {
        out += "<cp hex=\"" + Hex4(c) + "\"/>";
      } else {
        // The counter runs through the whole document, so the ids cp1, cp2 and so on do not repeat
        // between units.
        out += "<ph id=\"cp" + std::to_string(++inlineCodes_) + "\" ctype=\"x-tolka2-cp-" + Hex4(c) + "\"/>";
      }
    });
    return out;
  }

  template <class F>
  void Walk(const std::string& text, uint32_t line, F&& each) {
    // The loop's positions index this converted copy, not the text passed in. The views given to
    // each point into it and end with this call.
    std::string plain = PlainKey(text);
    for (size_t i = 0; i < plain.size();) {
      size_t length = tkcheck::WellFormedLength(plain, i);
      if (length == 0) {
        each(0xFFFD, "\xEF\xBF\xBD");
        Lost(line, "a text has bytes that are not UTF-8; U+FFFD stands for each in the XLIFF");
        // One byte forward per stray byte, so the loop always advances: "a", FF, "b" comes out as
        // a, U+FFFD, b with one warning.
        ++i;
        continue;
      }
      each(tkcheck::CodePointAt(plain, i), std::string_view(plain).substr(i, length));
      i += length;
    }
  }

  // Serves element text and attributes alike. An XML parser turns a bare carriage return into a
  // line feed, and tabs and line feeds in attributes into spaces; as references they survive.
  static void Escaped(std::string& out, uint32_t c, std::string_view bytes) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '\r': out += "&#13;"; break;
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      default: out.append(bytes);
    }
  }

  // Gives the value without its quotes. Unlike Walk it reports nothing when it puts U+FFFD for a
  // character.
  static std::string Attribute(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
      size_t length = tkcheck::WellFormedLength(text, i);
      uint32_t c = length == 0 ? 0xFFFD : tkcheck::CodePointAt(text, i);
      if (length == 0 || !XmlCanCarry(c)) {
        out += "\xEF\xBF\xBD";
      } else {
        Escaped(out, c, std::string_view(text).substr(i, length));
      }
      i += length == 0 ? 1 : length;
    }
    return out;
  }

  void Lost(uint32_t line, const char* message) {
    diagnostics_.At(path_, {line == 0 ? 1 : line, 1}, tklang::Severity::kWarning, message);
  }

  // These are references to the caller's objects, which must outlive the writer.
  const CXliffOptions& options_;
  bool v2_;
  const std::string& path_;
  tklang::CDiagnostics& diagnostics_;
  std::string out_;
  size_t inlineCodes_ = 0;
};

}  // namespace

std::string WriteXliff(const tklang::CLanguageFile& file, const CXliffOptions& options, const std::string& path,
                       tklang::CDiagnostics& diagnostics) {
  return CXliffWriter(options, path, diagnostics).Write(file);
}

}  // namespace tkexchange
