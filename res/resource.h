// Resource identifiers for Folion.
// Shared by the C++ sources and by res/Folion.rc.in (keep it preprocessor-only:
// windres reads this file too).
#ifndef FOLION_RES_RESOURCE_H
#define FOLION_RES_RESOURCE_H

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_FOLION_DIALOG 102
#define IDR_MAINFRAME 128
#define IDC_SOURCE_PATH 1000

// System-menu command for the About box. The low four bits of a
// WM_SYSCOMMAND id are reserved by the system, so the value is a multiple of 16.
#define IDM_ABOUTBOX 0x0010

#endif  // FOLION_RES_RESOURCE_H
