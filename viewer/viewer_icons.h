#pragma once

#include <QIcon>

// Icons from the desktop's freedesktop theme, with drawn fallbacks compiled in.
namespace TdxViewerIcons {
QIcon Get(const char* name);
}
