/*
 * Ties the About box to its dialog template; CModalDialog does the rest.
 */
#include "app/AboutDlg.h"

#include "res/resource.h"

namespace folion {

CAboutDlg::CAboutDlg() : CModalDialog(IDD_ABOUTBOX) {}

}  // namespace folion
