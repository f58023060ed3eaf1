// The fixture's dialogs, controls and menus.
#pragma once

#define IDD_PLAIN 101
#define IDD_SERIF 102
#define IDD_LARGE 103
#define IDD_PAGE 104
#define IDC_LAST_CHECK 1001
#define IDC_SAVE_ALL 1002
#define IDC_REMEMBER 1003
#define IDC_OPTIONS 1004
#define IDC_PATH 1005
#define IDD_TABS 105
#define IDC_TABS 1006
#define IDC_FIRST_LABEL 1007
#define IDC_FIRST_BOX 1008
#define IDC_SECOND_LABEL 1009
#define IDC_SECOND_LIST 1010
// The driver assigns this control to a third tab page, but the tab control gets only two items, so
// its finding must keep page -1 and be outlined on the dialog's own picture.
#define IDC_NO_PAGE 1011
#define IDM_MAIN 201
#define IDM_SHARED_LETTERS 202
#define IDM_OPEN 301
#define IDM_EXIT 302
#define IDM_COPY 303
#define IDM_ABOUT 304
#define IDM_SAVE 305
#define IDM_SEARCH 306
