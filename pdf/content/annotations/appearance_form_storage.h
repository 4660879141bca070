#pragma once

#include <cstdint>

class TdxPDFDocumentRepository;
class TdxPDFXForm;

// Puts a built appearance form into the document as the file would hold it:
// the form and what it names that the document does not hold yet (the
// generated font with its program, new graphics states) are written into
// objects of the repository under new numbers, as if read from a file. A
// widget dictionary that refers to the number then reads, draws and saves
// the appearance as any other; objects of the document keep their numbers.
class TdxPDFAppearanceFormStorage {
 public:
  // The form's new object number. Errors of writing pass on; nothing is
  // added then.
  static int32_t Store(TdxPDFDocumentRepository& repository, TdxPDFXForm& form);
};
