// The application's icon, at every size the program carries.
#pragma once

#include <QIcon>

QIcon FolionIcon();
