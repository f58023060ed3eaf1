/* Stands in for the Windows SDK's windows.h, which this machine lacks: the
 * types and the calling convention tolka2.h uses, nothing else. */
#ifndef TOLKA2_TEST_NO_SDK_WINDOWS_H
#define TOLKA2_TEST_NO_SDK_WINDOWS_H
typedef unsigned short WCHAR;
typedef struct HWND__* HWND;
typedef struct HMENU__* HMENU;
#define WINAPI __stdcall
#endif
