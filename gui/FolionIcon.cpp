#include "gui/FolionIcon.h"

// The icon's pictures are resources of a static library: the linker keeps them only when
// something names their initialiser, and Q_INIT_RESOURCE must be used outside any namespace.
static void InitFolionResources() { Q_INIT_RESOURCE(folion); }

namespace folion::gui {

QIcon FolionIcon() {
    static const bool initialised = (InitFolionResources(), true);
    (void)initialised;
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/folion-%1.png").arg(size), QSize(size, size));
    return icon;
}

}  // namespace folion::gui
