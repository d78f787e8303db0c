// The About box: the icon, the name and version, and a line on what Folion does.
#pragma once

#include <QDialog>

namespace folion::gui {

class AboutBox : public QDialog {
    Q_OBJECT

public:
    explicit AboutBox(QWidget* parent = nullptr);
};

}  // namespace folion::gui
