#pragma once

#include <QIcon>
#include <QImage>
#include <memory>

// Icons from the desktop's freedesktop theme, with drawn fallbacks compiled in.
namespace TdxViewerIcons {
QIcon Get(const char* name);
// The fallback glyph of a theme name drawn at a size in pixels; a null image
// for a name without one.
QImage DrawGlyph(const char* name, int size);

// The fallback glyphs drawn at the sizes a window shows first (16, 20 and 32
// pixels) on a thread of its own while the window is built: an icon takes
// its picture from here instead of drawing it in the first paint. Made
// after the application object and gone before it: the destructor stops the
// thread and waits for it. Without one, icons draw their glyphs themselves.
class TDrawnAhead {
 public:
  TDrawnAhead();
  ~TDrawnAhead();
  TDrawnAhead(const TDrawnAhead&) = delete;
  TDrawnAhead& operator=(const TDrawnAhead&) = delete;
  // Until every glyph is drawn.
  void Wait();
  // The glyph drawn ahead at the size, or a null image (not drawn yet, or
  // no TDrawnAhead alive).
  static QImage Find(const char* name, int size);

 private:
  struct TThread;
  std::unique_ptr<TThread> FThread;
};
}  // namespace TdxViewerIcons
