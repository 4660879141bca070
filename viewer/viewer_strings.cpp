/*
 * Looks up a viewer text by id in the shared repository, registering the viewer's own entry once,
 * before the first lookup.
 */
#include "viewer/viewer_strings.h"

#include <mutex>

#include "platform/resource_strings.h"

QString ViewerText(const char* id) {
  static std::once_flag registered;
  std::call_once(registered, [] {
    TdxResourceStringsRepository::Instance().Register("Printing Engine Library",
                                                      {{sdxPreviewPage, "&Page"}});
  });
  return QString::fromStdString(TdxResourceStringsRepository::Instance().GetText(id));
}
