#pragma once

#include "pdf/base/utils/pdf_exceptions.h"

// The JPEG 2000 decoder's one error: the data is not a codestream it can read.
class EdxJPXException : public EdxPDFException {
 public:
  EdxJPXException() : EdxPDFException("Invalid format") {}
};

// Raised wherever a JPEG 2000 structure is invalid or beyond the decoder's bounds.
[[noreturn]] inline void JPXRaiseInvalidFormat() {
  throw EdxJPXException();
}
