// The DLL's export table (names, ordinals) and the DLLs it imports, read
// from the image as the loader mapped it.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>

namespace {

// Walks the PE headers of the tolka2.dll already loaded in the test process and compares what they
// say with fixed lists. Open finds the module and its NT headers, and At turns the relative
// addresses stored in the tables into pointers by adding the load address. One test checks the
// export names against their ordinals, the other the import table against the allowed DLLs.
// Nothing in the image is copied up front, so an Image is usable only while the DLL stays loaded.
struct Image {
  const unsigned char* base;
  const IMAGE_NT_HEADERS* nt;

  template <class T>
  const T* At(DWORD rva) const {
    return reinterpret_cast<const T*>(base + rva);
  }
  const IMAGE_DATA_DIRECTORY& Directory(int which) const { return nt->OptionalHeader.DataDirectory[which]; }
};

Image Open() {
  HMODULE module = GetModuleHandleW(L"tolka2.dll");
  EXPECT_NE(module, nullptr);
  Image image{reinterpret_cast<const unsigned char*>(module), nullptr};
  auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image.base);
  image.nt = image.At<IMAGE_NT_HEADERS>(static_cast<DWORD>(dos->e_lfanew));
  return image;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

TEST(ExportTable, NamesAndOrdinalsAreFixed) {
  Image image = Open();
  const std::map<DWORD, std::string> expected = {
      {1, "tkTranslateStrW"},  {2, "tkTryTranslateStrW"},    {3, "tkTranslateDialogW"},
      {4, "tkTranslateMenuW"}, {5, "tkSetDialogLayout"},     {6, "tkSetTextDirection"},
      {7, "tkReset"},          {8, "tkLoadLang"},            {9, "tkSetMode"},
      {10, "tkTranslateStrCompat"}, {11, "FreeBuffer"},      {12, "AllocateBuffer"},
      {13, "tkTranslateStrCompatW"}, {14, "tkTranslateWideStrW"}, {15, "tkTryTranslateWideStrW"},
  };
  const IMAGE_DATA_DIRECTORY& directory = image.Directory(IMAGE_DIRECTORY_ENTRY_EXPORT);
  ASSERT_NE(directory.VirtualAddress, 0u);
  auto exports = image.At<IMAGE_EXPORT_DIRECTORY>(directory.VirtualAddress);
  EXPECT_EQ(exports->Base, 1u);
  EXPECT_EQ(exports->NumberOfFunctions, 15u);
  ASSERT_EQ(exports->NumberOfNames, 15u);
  EXPECT_EQ(Lower(image.At<char>(exports->Name)), "tolka2.dll");

  auto names = image.At<DWORD>(exports->AddressOfNames);
  auto ordinals = image.At<WORD>(exports->AddressOfNameOrdinals);
  auto functions = image.At<DWORD>(exports->AddressOfFunctions);
  std::map<DWORD, std::string> found;
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
    // The ordinal table holds indices into the function table, without the base: with base 1, an
    // entry of 2 is ordinal 3. The names are stored in sorted order, so the pairs are keyed by
    // ordinal to compare with the expected map.
    DWORD ordinal = exports->Base + ordinals[i];
    found[ordinal] = image.At<char>(names[i]);
    EXPECT_NE(functions[ordinals[i]], 0u) << found[ordinal];
  }
  EXPECT_EQ(found, expected);
  // Each name resolves to the function of its ordinal.
  HMODULE module = GetModuleHandleW(L"tolka2.dll");
  for (const auto& [ordinal, name] : expected) {
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(module, name.c_str())),
              reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal))))
        << name;
  }
}

TEST(ExportTable, ImportsOnlySystemDlls) {
  Image image = Open();
  // user32.dll is not in the set because the window calls bind it at run time; linking one of its
  // functions directly would put it in the import table and fail the test.
  const std::set<std::string> allowed = {"kernel32.dll", "msvcrt.dll"};
  const IMAGE_DATA_DIRECTORY& directory = image.Directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
  ASSERT_NE(directory.VirtualAddress, 0u);
  std::set<std::string> imported;
  // The descriptor array carries no count; an entry with a zero name ends it.
  for (auto entry = image.At<IMAGE_IMPORT_DESCRIPTOR>(directory.VirtualAddress); entry->Name != 0; ++entry)
    imported.insert(Lower(image.At<char>(entry->Name)));
  EXPECT_FALSE(imported.empty());
  for (const std::string& name : imported) EXPECT_TRUE(allowed.count(name)) << "imports " << name;
  const IMAGE_DATA_DIRECTORY& delayed = image.Directory(IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT);
  EXPECT_EQ(delayed.VirtualAddress, 0u) << "no delay-loaded DLLs";
}
