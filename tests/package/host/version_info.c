/* Prints the version resource of each file named, as Explorer reads it:
 *   FILE: <path>
 *   FileVersionFixed=1.2.3.0  ProductVersionFixed=...  FileType=app|dll
 *   Translation=0409,1200
 *   <name>=<value> for each string of the 040904B0 block (UTF-8)
 * Exit code 1 when a file has no version resource. */
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

/* Each path from wmain goes through PrintVersionInfo, which reads the whole resource into one heap
   block and prints from pointers into it, with PrintUtf8 converting the strings named here; a file
   that fails does not stop the ones after it. */
static const wchar_t* const kNames[] = {L"CompanyName",    L"FileDescription",  L"FileVersion",
                                        L"InternalName",   L"LegalCopyright",   L"OriginalFilename",
                                        L"ProductName",    L"ProductVersion"};

static void PrintUtf8(const wchar_t* name, const wchar_t* value) {
  char bytes[512];
  /* Length -1 converts the terminator too, so bytes ends in NUL; a value needing more than 512
     bytes with it gives 0 and prints as unconvertible. */
  int length = WideCharToMultiByte(CP_UTF8, 0, value, -1, bytes, sizeof bytes, NULL, NULL);
  printf("%ls=%s\n", name, length > 0 ? bytes : "(unconvertible)");
}

static int PrintVersionInfo(const wchar_t* path) {
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(path, &ignored);
  void* data = size != 0 ? malloc(size) : NULL;
  VS_FIXEDFILEINFO* fixed = NULL;
  WORD* translation = NULL;
  UINT length = 0;
  /* The order matters: size 0 leaves data NULL and ends the chain before any query. The
     Translation check wants 4 bytes, one pair of WORDs. */
  int ok = data != NULL && GetFileVersionInfoW(path, 0, size, data) &&
           VerQueryValueW(data, L"\\", (void**)&fixed, &length) && length >= sizeof *fixed &&
           VerQueryValueW(data, L"\\VarFileInfo\\Translation", (void**)&translation, &length) && length >= 4;
  printf("FILE: %ls\n", path);
  if (ok) {
    printf("FileVersionFixed=%u.%u.%u.%u\n", (unsigned)HIWORD(fixed->dwFileVersionMS),
           (unsigned)LOWORD(fixed->dwFileVersionMS), (unsigned)HIWORD(fixed->dwFileVersionLS),
           (unsigned)LOWORD(fixed->dwFileVersionLS));
    printf("ProductVersionFixed=%u.%u.%u.%u\n", (unsigned)HIWORD(fixed->dwProductVersionMS),
           (unsigned)LOWORD(fixed->dwProductVersionMS), (unsigned)HIWORD(fixed->dwProductVersionLS),
           (unsigned)LOWORD(fixed->dwProductVersionLS));
    printf("FileType=%s\n", fixed->dwFileType == VFT_DLL ? "dll" : fixed->dwFileType == VFT_APP ? "app" : "other");
    printf("Translation=%04x,%u\n", (unsigned)translation[0], (unsigned)translation[1]);
    for (size_t i = 0; i < sizeof kNames / sizeof kNames[0]; ++i) {
      wchar_t query[96];
      wchar_t* value = NULL;
      /* The block name is fixed, not built from the Translation pair; a name missing from it
         prints no line and leaves the result at success. */
      swprintf(query, 96, L"\\StringFileInfo\\040904B0\\%ls", kNames[i]);
      if (VerQueryValueW(data, query, (void**)&value, &length) && value != NULL) PrintUtf8(kNames[i], value);
    }
  } else {
    printf("no version resource\n");
  }
  /* Only now, since fixed, translation and each value point into this block. */
  free(data);
  return ok;
}

int wmain(int argc, wchar_t** argv) {
  int status = 0;
  /* Binary mode keeps "\n" from becoming "\r\n". */
  _setmode(_fileno(stdout), _O_BINARY);
  for (int i = 1; i < argc; ++i) {
    if (!PrintVersionInfo(argv[i])) status = 1;
  }
  /* Without arguments the code is 2. */
  return argc > 1 ? status : 2;
}
