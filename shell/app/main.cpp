#include <QApplication>
#include <QScreen>

#include "pdf/content/pdf_engine.h"
#include "platform/installed_fonts_loader.h"
#include "shell/form_pdf.h"

// qvpdf [FILE]: the main window, opening FILE when given (as the desktop
// does when it opens a PDF with the application).
int main(int argc, char** argv) {
  // Substitute fonts are likely wanted: fontconfig reads its set-up meanwhile.
  InstalledFonts::StartLoading();
  TdxPDFEngine::Initialize();
  QApplication application(argc, argv);
  QApplication::setApplicationName("qvpdf");
  TFormPDF form;
  // Without a window manager maximising does nothing: take the screen.
  if (QScreen* screen = form.screen()) form.setGeometry(screen->availableGeometry());
  form.showMaximized();
  // The file is loaded before the window is first painted, so its first
  // page renders while the window appears.
  QStringList arguments = QApplication::arguments();
  if (arguments.size() > 1) form.OpenDocumentFile(arguments.at(1).toStdString());
  return application.exec();
}
