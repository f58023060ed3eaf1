// Resource and control identifiers of the Unicode sample.
#pragma once

#define IDR_EDITOR_MENU 200
#define IDD_EDITOR 201

#define IDC_LARGE_FILES 2001
#define IDC_ON_DISK 2002
#define IDC_ENCODING 2003
#define IDC_MORE 2004
#define IDC_STATUS 2005
#define IDC_CLOSE 2006
#define IDC_FILES_GROUP 2007

#define IDM_REDACT 2101
#define IDM_ZOOM_IN 2102
#define IDM_ZOOM_OUT 2103
#define IDM_CLOSE 2104
