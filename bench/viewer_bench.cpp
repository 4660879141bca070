// Drives the viewer base on Qt's offscreen platform for bench/viewer_speed:
//   viewer_bench first-page FILE ZOOM   exits once the first page is painted
//                                       from its finished bitmap
//   viewer_bench scroll FILE            scrolls through at 20 pages a second;
//                                       prints the GUI thread's busy spells
//                                       (longest, 99th percentile) and the
//                                       time from the scroll's end until the
//                                       visible pages are current
//   viewer_bench memory FILE            scrolls through; prints peak RSS
//   viewer_bench copy FILE              Select All and Copy in the full viewer;
//                                       prints the time until the clipboard
//                                       holds the text, its size and the GUI
//                                       thread's longest spell meanwhile
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/gui_bench_application.h"
#include "platform/installed_fonts_loader.h"
#include "viewer/document_custom_viewer.h"
#include "viewer/pdf_viewer.h"
#include "viewer/render/document_viewer_renderer.h"
#include "viewer/selection_controller.h"
#include "viewer/viewer_controller.h"

namespace {

bool VisiblePagesCurrent(TdxPDFDocumentCustomViewer& viewer) {
  bool any = false;
  for (int i = 0; i < viewer.PageCount(); ++i) {
    if (!viewer.IsPageVisible(i)) continue;
    any = true;
    if (!viewer.Renderer()->Storage().IsCached(i, viewer.GetRenderFactor(i))) return false;
  }
  return any;
}

// A view whose paint tells when the first page's finished bitmap reached the screen.
class TBenchViewer : public TdxPDFDocumentCustomViewer {
 public:
  bool PaintedFirstPage = false;

 protected:
  void Paint(QPainter& painter, const QRect& updateRect) override {
    TdxPDFDocumentCustomViewer::Paint(painter, updateRect);
    if (PageCount() > 0 && Renderer()->Storage().IsCached(0, GetRenderFactor(0)))
      PaintedFirstPage = true;
  }
};

int FirstPage(TBenchViewer& viewer, TBenchApplication& application, int zoom) {
  viewer.SetZoomFactor(zoom);
  viewer.show();
  QTimer poll;
  poll.setInterval(1);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (viewer.PaintedFirstPage) application.quit();
  });
  poll.start();
  int status = application.exec();
  // A look at what was shown, when asked for.
  if (const char* shot = std::getenv("VIEWER_BENCH_SHOT")) viewer.viewport()->grab().save(shot);
  return status;
}

int Scroll(TBenchViewer& viewer, TBenchApplication& application, bool memoryOnly) {
  viewer.SetZoomFactor(100);
  viewer.show();
  std::vector<double>& spells = application.Spells;
  int pageHeight = viewer.PageCount() > 0 ? viewer.Page(0)->FBounds.height() : 0;
  QTimer step;
  step.setInterval(50);
  QElapsedTimer settle;
  QObject::connect(&step, &QTimer::timeout, [&] {
    int before = viewer.TopPos();
    viewer.SetTopPos(before + pageHeight);
    if (viewer.TopPos() != before) return;
    step.stop();
    settle.start();
  });
  QTimer poll;
  poll.setInterval(1);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (settle.isValid() && VisiblePagesCurrent(viewer)) application.quit();
  });
  QTimer::singleShot(500, [&] {
    application.Recording = true;
    step.start();
    poll.start();
  });
  int status = application.exec();
  application.Recording = false;
  double settled = settle.isValid() ? settle.nsecsElapsed() / 1e6 : -1;
  if (memoryOnly) {
    std::printf("pages %d peak_rss_kib %ld\n", viewer.PageCount(), PeakRssKiB());
    return status;
  }
  std::sort(spells.begin(), spells.end());
  double longest = spells.empty() ? 0 : spells.back();
  double p99 = spells.empty() ? 0 : spells[static_cast<size_t>(spells.size() * 0.99)];
  std::printf("pages %d spells %zu longest_ms %.2f p99_ms %.2f settle_ms %.1f\n",
              viewer.PageCount(), spells.size(), longest, p99, settled);
  return status;
}

int Copy(TBenchApplication& application, const char* file) {
  TdxPDFViewer viewer;
  viewer.resize(1000, 1200);
  try {
    viewer.LoadFromFile(file);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  viewer.show();
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  QElapsedTimer wall;
  double copied = -1, selectMs = -1, copyCallMs = -1;
  long long bytes = 0;
  QTimer poll;
  poll.setInterval(1);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    const QString text = clipboard->text();
    if (text.isEmpty()) return;
    copied = wall.nsecsElapsed() / 1e6;
    // The bench's own conversion is no spell of the viewer's.
    application.Recording = false;
    bytes = text.toUtf8().size();
    application.quit();
  });
  // Recording from before the copy's own event on.
  QTimer::singleShot(400, [&] { application.Recording = true; });
  QTimer::singleShot(500, [&] {
    QElapsedTimer call;
    call.start();
    viewer.SelectAll();
    selectMs = call.nsecsElapsed() / 1e6;
    wall.start();
    viewer.Controller()->SelectionController()->CopyToClipboard();
    copyCallMs = wall.nsecsElapsed() / 1e6;
    poll.start();
  });
  int status = application.exec();
  application.Recording = false;
  std::vector<double>& spells = application.Spells;
  std::vector<double>& cpu = application.CpuSpells;
  std::sort(spells.begin(), spells.end());
  std::sort(cpu.begin(), cpu.end());
  std::printf(
      "pages %d bytes %lld copy_ms %.1f longest_ms %.2f longest_cpu_ms %.2f spells %zu "
      "peak_rss_kib %ld select_all_ms %.2f copy_call_ms %.2f\n",
      viewer.PageCount(), bytes, copied, spells.empty() ? 0 : spells.back(),
      cpu.empty() ? 0 : cpu.back(), spells.size(), PeakRssKiB(), selectMs, copyCallMs);
  if (const char* out = std::getenv("VIEWER_BENCH_TEXT")) {
    QFile f(out);
    if (f.open(QIODevice::WriteOnly)) f.write(clipboard->text().toUtf8());
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (argc < 3) {
    std::fprintf(
        stderr,
        "usage: viewer_bench first-page FILE ZOOM | scroll FILE | memory FILE | copy FILE\n");
    return 2;
  }
  TBenchApplication application(argc, argv);
  std::string mode = argv[1];
  InstalledFonts::StartLoading();
  if (mode == "copy") return Copy(application, argv[2]);
  TBenchViewer viewer;
  viewer.resize(1000, 1200);
  try {
    viewer.LoadFromFile(argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  if (mode == "first-page")
    return FirstPage(viewer, application, argc > 3 ? std::atoi(argv[3]) : 100);
  if (mode == "scroll" || mode == "memory") return Scroll(viewer, application, mode == "memory");
  return 2;
}
