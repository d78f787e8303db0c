// The application's icon, at every size the program carries.
#pragma once

#include <QIcon>

namespace folion::gui {

QIcon FolionIcon();

}  // namespace folion::gui
