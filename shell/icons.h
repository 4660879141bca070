#pragma once

#include <QIcon>

// Icons from the desktop's freedesktop theme, with drawn fallbacks compiled in.
namespace TqvIcons {
QIcon Get(const char* name);
}
