#pragma once

#include "pdf/document/repository/repository_fonts.h"
#include "pdf/fonts/font_data_storage.h"
#include "pdf/fonts/font_provider.h"

// A document's fonts as the fonts library keeps them beside its repository:
// their registrations with the glyph layer and the installed fonts its
// generated text draws with.
class TdxPDFDocumentFonts : public IdxPDFRepositoryFontStorage {
 public:
  explicit TdxPDFDocumentFonts(TdxPDFDocumentRepository& repository);

  // Makes the document layer's fonts through the font factory, and gives
  // every repository made afterwards its storage. Once; the engine's
  // initialisation calls it.
  static void Install();
  // The repository's storage; null without a repository or for one made
  // before Install.
  static TdxPDFDocumentFonts* Of(TdxPDFDocumentRepository* repository);

  TdxPDFFontDataStorage& DataStorage() { return FDataStorage; }
  // Its editable fonts go when the repository is cleared.
  TdxPDFFontProvider& Provider() { return FProvider; }

  void Clear() override { FProvider.Clear(); }
  void Close() override { FDataStorage.Clear(); }

 private:
  TdxPDFFontDataStorage FDataStorage;
  TdxPDFFontProvider FProvider;
};
