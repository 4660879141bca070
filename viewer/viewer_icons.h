#pragma once

#include <QIcon>

// Icons from the theme the desktop names (freedesktop's), with drawn
// fallbacks compiled in, which serve alone where the desktop names none.
namespace TdxViewerIcons {
QIcon Get(const char* name);
}
