// The About box: the program's icon, name and version, and an OK button.
#pragma once

#include "app/framework/ModalDialog.h"

namespace folion {

class CAboutDlg : public framework::CModalDialog {
public:
    CAboutDlg();
    ~CAboutDlg() override = default;
};

}  // namespace folion
