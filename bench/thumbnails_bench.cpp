// Drives the navigation pane's thumbnails on Qt's offscreen platform for
// bench/thumbnails_speed:
//   thumbnails_bench FILE   opens the thumbnails page of a loaded document;
//                           prints the time until the visible thumbnails
//                           are rendered, then scrolls the thumbnails
//                           through at 20 rows a second and prints the GUI
//                           thread's busy spells (longest, 99th percentile),
//                           the thumbnails kept and peak RSS
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/gui_bench_application.h"
#include "platform/installed_fonts_loader.h"
#include "viewer/navigation/navigation_pane.h"
#include "viewer/navigation/navigation_pane_pages.h"
#include "viewer/navigation/page_thumbnail_viewer.h"
#include "viewer/pdf_viewer.h"
#include "viewer/render/document_viewer_renderer.h"

namespace {

// True only if at least one thumbnail is visible and each visible one is cached at its present
// render factor. With nothing visible yet the answer is false, so a poll cannot succeed before the
// pane has rows to show.
bool VisibleThumbnailsCurrent(TdxPDFDocumentPageThumbnailViewer& view) {
  bool any = false;
  for (int i = 0; i < view.PageCount(); ++i) {
    if (!view.IsPageVisible(i)) continue;
    any = true;
    if (!view.Renderer()->Storage().IsCached(i, view.GetRenderFactor(i))) return false;
  }
  return any;
}

}  // namespace

int main(int argc, char** argv) {
  // The 0 keeps a platform already set in the environment. This has to come before the application
  // object, which picks its platform when constructed.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (argc < 2) {
    std::fprintf(stderr, "usage: thumbnails_bench FILE\n");
    return 2;
  }
  TBenchApplication application(argc, argv);
  InstalledFonts::StartLoading();
  TdxPDFViewer viewer;
  viewer.OptionsNavigationPane().SetVisible(true);
  viewer.resize(1200, 1000);
  viewer.show();
  try {
    viewer.LoadFromFile(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  TdxPDFDocumentPageThumbnailViewer& view = viewer.NavigationPane()->Thumbnails().ThumbnailViewer();
  QElapsedTimer opened;
  // Negative until the first full rendering; the poll below uses it to tell its two phases apart.
  double visibleMs = -1;
  QTimer step;
  step.setInterval(50);
  QElapsedTimer settle;
  QTimer poll;
  poll.setInterval(1);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    // First phase waits for the thumbnails and starts the scroll; the second waits for the scroll
    // to end and the last rows to be rendered.
    if (visibleMs < 0) {
      if (!VisibleThumbnailsCurrent(view)) return;
      visibleMs = opened.nsecsElapsed() / 1e6;
      // Then scroll the pane's thumbnails through, a row per step.
      application.Recording = true;
      step.start();
      return;
    }
    if (settle.isValid() && VisibleThumbnailsCurrent(view)) application.quit();
  });
  QObject::connect(&step, &QTimer::timeout, [&] {
    QScrollBar* bar = view.verticalScrollBar();
    const int before = bar->value();
    // The bar clamps to its range, so an unchanged value means the end. With a maximum of 1000 and
    // steps of 100, 950 becomes 1000, and the next step stays there and stops.
    bar->setValue(before + view.ThumbnailSize());
    if (bar->value() != before) return;
    step.stop();
    settle.start();
  });
  QTimer::singleShot(300, [&] {
    // Started before the page is activated, so visible_ms includes the cost of the activation
    // itself.
    opened.start();
    viewer.OptionsNavigationPane().SetActivePage(apThumbnails);
    poll.start();
  });
  const int status = application.exec();
  application.Recording = false;
  std::vector<double>& spells = application.Spells;
  std::sort(spells.begin(), spells.end());
  const double longest = spells.empty() ? 0 : spells.back();
  // Needs the sorted order. The index stays below the size: 200 spells give index 198, a single
  // one gives 0.
  const double p99 = spells.empty() ? 0 : spells[static_cast<size_t>(spells.size() * 0.99)];
  std::vector<double>& cpu = application.CpuSpells;
  // Unlike the other spells these are left unsorted, hence the search for the maximum.
  const double longestCpu = cpu.empty() ? 0 : *std::max_element(cpu.begin(), cpu.end());
  const auto& storage = view.Renderer()->Storage();
  std::printf(
      "pages %d visible_ms %.1f spells %zu longest_ms %.2f p99_ms %.2f longest_cpu_ms %.2f "
      "settle_ms %.1f kept %d older %d older_kib %lld peak_rss_kib %ld\n",
      view.PageCount(), visibleMs, spells.size(), longest, p99, longestCpu,
      settle.isValid() ? settle.nsecsElapsed() / 1e6 : -1.0, storage.MainCount(),
      storage.Thumbnails().Count(), static_cast<long long>(storage.Thumbnails().Size() / 1024),
      PeakRssKiB());
  return status;
}
