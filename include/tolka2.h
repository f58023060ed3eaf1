/* tolka2: string translation for Windows desktop programs.
 *
 * A host loads a language file with tkLoadLang and receives a language
 * index; every other call names that index. All calls may be made from any
 * thread. Success is 1 (a positive count, or a non-null pointer), failure 0.
 */
#ifndef TOLKA2_H
#define TOLKA2_H

#ifdef _WIN32
#include <windows.h>
typedef WCHAR tkWideChar;
#else
#if !defined(__cplusplus)
#include <uchar.h>
#endif
/* UTF-16 code unit: 16 bits on every target. */
typedef char16_t tkWideChar;
#ifndef WINAPI
#define WINAPI
#endif
#endif

#if defined(TOLKA2_BUILDING) && !defined(_WIN32)
#define TOLKA2_API __attribute__((visibility("default")))
#else
#define TOLKA2_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Loads the language file at `path` (UTF-16, zero-terminated), or shares the
 * language already loaded from exactly that path. Returns 1 and writes the
 * language index to *indexOut, or returns 0 and leaves *indexOut alone. */
TOLKA2_API int WINAPI tkLoadLang(const tkWideChar* path, int* indexOut);

/* Releases one reference to a language; the last one unloads it. Returns 1
 * if `index` named a loaded language, else 0. */
TOLKA2_API int WINAPI tkReset(int index);

/* Accepted for compatibility and ignored. Always returns 0. */
TOLKA2_API int WINAPI tkSetMode(int value, unsigned char flag);

/* Translates the built-in 8-bit string `sourceText` into `output`, a buffer
 * of `outputUnits` UTF-16 units. `sourceBytes` is the key's byte count, or 0
 * for the string through its terminating zero. Returns the UTF-16 units
 * written (terminator included): the translation, or the built-in string
 * converted from the ANSI code page when there is no usable translation.
 * Returns 0 when nothing was produced. */
TOLKA2_API int WINAPI tkTranslateStrW(int index, tkWideChar* output, int outputUnits,
                                      const char* sourceText, int sourceBytes);

/* As tkTranslateStrW, but returns 0 unless a translation was used (the
 * buffer still receives the converted built-in string then). */
TOLKA2_API int WINAPI tkTryTranslateStrW(int index, tkWideChar* output, int outputUnits,
                                         const char* sourceText, int sourceBytes);

/* Translates `sourceText` into a new library-owned buffer holding the
 * translation's UTF-8 bytes (or a copy of the built-in string when the
 * translation's % signs do not match). Returns the buffer and writes it to
 * *resultOut, or returns null when nothing was found, more than 10 buffers
 * are live, or memory ran out. Give the buffer back with FreeBuffer. */
TOLKA2_API char* WINAPI tkTranslateStrCompat(int index, const char* sourceText, char** resultOut);

/* As tkTranslateStrCompat for a UTF-16 built-in string; the buffer holds
 * UTF-16 text. */
TOLKA2_API tkWideChar* WINAPI tkTranslateStrCompatW(int index, const tkWideChar* sourceText,
                                                    tkWideChar** resultOut);

/* Allocates a library-owned buffer of `payloadSize` bytes and writes its
 * address to *bufferOut. Returns 1, or 0 with *bufferOut untouched. */
TOLKA2_API unsigned char WINAPI AllocateBuffer(void** bufferOut, int payloadSize);

/* Releases a library-owned buffer (zeroing it first). Returns 1, also for
 * null, or 0 when `buffer` is not a library-owned buffer. */
TOLKA2_API int WINAPI FreeBuffer(void* buffer);

#ifdef _WIN32
/* Translates a dialog's caption and the texts of its static texts, buttons,
 * link controls, read-only edits and tab items in place. Returns 1 when the
 * walk was made, 0 for a bad window or index. */
TOLKA2_API int WINAPI tkTranslateDialogW(int index, HWND window);

/* Translates the texts of a menu and all its submenus in place. Returns 1
 * when the walk was made, 0 for a bad menu or index. */
TOLKA2_API int WINAPI tkTranslateMenuW(int index, HMENU menu);

/* Switches a window and its descendants to right-to-left layout (flag 1) or
 * left-to-right (flag 0), mirroring the descendants' positions. Returns 1,
 * or 0 when `window` is not a window. */
TOLKA2_API int WINAPI tkSetDialogLayout(HWND window, int flag);

/* Switches the reading order of a window and its descendants: right-to-left
 * (flag 1) or left-to-right (flag 0). Returns 1, or 0 when `window` is not a
 * window. */
TOLKA2_API int WINAPI tkSetTextDirection(HWND window, int flag);
#endif

#ifdef __cplusplus
}
#endif

#endif /* TOLKA2_H */
