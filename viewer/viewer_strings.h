#pragma once

#include <QString>

// The viewer's user texts, registered with the resource-string repository
// on first use (a language table may override them there).
QString ViewerText(const char* id);

inline constexpr const char* sdxPreviewPage = "sdxPreviewPage";
