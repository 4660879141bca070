#include <QApplication>

#include "pdf/interactive/pdf_engine.h"
#include "platform/installed_fonts_loader.h"
#include "platform/interrupt_cleanup.h"
#include "platform/large_allocations.h"
#include "shell/first_frame_buffer.h"
#include "shell/form_pdf.h"
#include "shell/platform_plugin_preload.h"
#include "shell/session_bus_start.h"
#include "viewer/document_preload.h"

// qvpdf [FILE]: the main window, opening FILE when given (as the desktop
// does when it opens a PDF with the application).
int main(int argc, char** argv) {
  // A save in flight when the session ends leaves no temporary file beside the document.
  TInterruptCleanup::Install();
  // Asked for by the accessibility bridge at the window's show.
  TqvSessionBusStart sessionBus;
  // Loaded meanwhile, and found in memory by QApplication.
  TqvPlatformPluginPreload platformPlugin(argc, argv);
  LargeAllocations::MapEachFromTheKernel();
  // Substitute fonts are likely wanted: fontconfig reads its set-up meanwhile.
  InstalledFonts::StartLoading(InstalledFonts::TLoadingStart::Always);
  TdxPDFEngine::Initialize();
  // The file is read, and its first page drawn, while Qt and the window start.
  std::unique_ptr<TdxPDFDocumentPreload> preload;
  if (argc > 1 && argv[1][0] != '-') preload = std::make_unique<TdxPDFDocumentPreload>(argv[1]);
  QApplication application(argc, argv);
  QApplication::setApplicationName("qvpdf");
  // The window's first font asks fontconfig: while the start's reading is
  // still going, fontconfig would read its set-up again on this thread.
  InstalledFonts::AwaitLoading();
  TFormPDF form;
  // Its pages made present while the window is shown and laid out.
  TqvFirstFrameBuffer firstFrame(&form);
  form.showMaximized();
  // Without a window manager nothing else gives the window the keys: the
  // shortcuts work at once, whether a file is still being read or none is
  // given (an open activates it too).
  form.activateWindow();
  // Taken as soon as the preload is done: at once, or when the window has
  // been painted without it.
  // The name's bytes as given (QApplication has taken its own options out):
  // a name that is not UTF-8 would not survive a QString.
  if (argc > 1) form.OpenDocumentFile(argv[1], std::move(preload));
  const int result = application.exec();
#if !defined(__SANITIZE_ADDRESS__)
  // The window has gone: a big document's objects are given back with the
  // process rather than freed one by one (a second or more at 100,000
  // fields), and so are those of a file still being read. Builds that check
  // for leaks free them.
  form.LeaveDocumentsToProcessEnd();
#endif
  return result;
}
