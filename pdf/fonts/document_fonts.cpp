/*
 * Connects the document layer to the fonts library. Install registers two callbacks, one that
 * creates fonts through the factory and one that creates a repository's font storage, and Of gets
 * that storage back from a repository.
 */
#include "pdf/fonts/document_fonts.h"

#include <mutex>

#include "pdf/document/repository/document_repository.h"
#include "pdf/fonts/font_factory.h"

// Both members ask for the folder name through a callback holding a reference, so the repository
// must outlive this object.
TdxPDFDocumentFonts::TdxPDFDocumentFonts(TdxPDFDocumentRepository& repository)
    : FDataStorage([&repository] { return repository.FolderName(); }),
      FProvider([&repository] { return repository.FolderName(); }) {}

void TdxPDFDocumentFonts::Install() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The factory (and the encodings it registers) is complete before any
    // thread reads a font.
    TdxPDFFontFactory::Instance();
    TdxPDFRepositoryFonts::Install(
        [](TdxPDFDocumentRepository* repository, TdxPDFDictionary* dictionary) {
          return TdxPDFFontFactory::Instance().CreateFont(repository, dictionary);
        },
        [](TdxPDFDocumentRepository& repository) -> std::unique_ptr<IdxPDFRepositoryFontStorage> {
          return std::make_unique<TdxPDFDocumentFonts>(repository);
        });
  });
}

TdxPDFDocumentFonts* TdxPDFDocumentFonts::Of(TdxPDFDocumentRepository* repository) {
  return repository ? dynamic_cast<TdxPDFDocumentFonts*>(repository->FontStorage()) : nullptr;
}
