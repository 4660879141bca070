#pragma once

#include "pdf/base/utils/pdf_exceptions.h"

// A certificate that cannot be read or used.
class EdxX509Exception : public EdxPDFException {
 public:
  using EdxPDFException::EdxPDFException;
};
