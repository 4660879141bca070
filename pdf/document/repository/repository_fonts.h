#pragma once

#include <memory>

#include "pdf/base/objects/referenced_object.h"

class TdxPDFCustomFont;
class TdxPDFDictionary;
class TdxPDFDocumentRepository;

// What a repository keeps for the fonts library: the registrations of its
// fonts with the glyph layer and the installed fonts its generated text
// draws with. Made by the fonts library with each repository.
class IdxPDFRepositoryFontStorage {
 public:
  virtual ~IdxPDFRepositoryFontStorage() = default;
  // The repository is cleared: the fonts made for generated text go.
  virtual void Clear() = 0;
  // The repository closes: every registration goes, before its folder does.
  virtual void Close() = 0;
};

// The seam through which the document layer makes fonts, which are the fonts
// library's classes: the fonts library installs its makers once (the engine's
// initialisation does), before the first document is read. Without them a
// font dictionary makes no font and a repository keeps no font storage.
class TdxPDFRepositoryFonts {
 public:
  using TFontMaker = RefPtr<TdxPDFCustomFont> (*)(TdxPDFDocumentRepository* repository,
                                                  TdxPDFDictionary* dictionary);
  using TStorageMaker =
      std::unique_ptr<IdxPDFRepositoryFontStorage> (*)(TdxPDFDocumentRepository& repository);

  static void Install(TFontMaker fontMaker, TStorageMaker storageMaker);
  // A new font of the dictionary, read; null when it makes no font or no
  // maker is installed. Errors of reading pass on.
  static RefPtr<TdxPDFCustomFont> CreateFont(TdxPDFDocumentRepository* repository,
                                             TdxPDFDictionary* dictionary);
  static std::unique_ptr<IdxPDFRepositoryFontStorage> CreateStorage(
      TdxPDFDocumentRepository& repository);
};
