/*
 * Lays out a small modal-ready dialog from the shared texts and the program's icon: the icon on
 * the left, the version above the description beside it, and one OK button below. The constructor
 * does all the work, and the caller only has to show the dialog, which OK closes through accept.
 */
#include "gui/AboutBox.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "gui/FolionIcon.h"
#include "gui/QtText.h"

namespace folion::gui {

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
    setWindowTitle(ToQString(Say(texts::kAboutCaption)));

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("aboutIcon"));
    icon->setPixmap(FolionIcon().pixmap(48, 48));
    auto* version = new QLabel(ToQString(Say(texts::kAboutVersion)), this);
    version->setObjectName(QStringLiteral("aboutVersion"));
    auto* description = new QLabel(ToQString(Say(texts::kAboutDescription)), this);
    description->setObjectName(QStringLiteral("aboutDescription"));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok =
        buttons->addButton(ToQString(Say(texts::kOkButton)), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    layout->setHorizontalSpacing(16);
    // The icon spans both text rows and stays at their top when the description takes several
    // lines.
    layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(version, 0, 1);
    layout->addWidget(description, 1, 1);
    layout->addWidget(buttons, 2, 0, 1, 2);
    // The dialog keeps to its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace folion::gui
