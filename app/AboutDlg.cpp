#include "app/AboutDlg.h"

#include "res/resource.h"

CAboutDlg::CAboutDlg() : CModalDialog(IDD_ABOUTBOX) {}
