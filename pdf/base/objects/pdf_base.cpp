/*
 * Supplies the defaults: nothing is written, and equality compares classes, not contents.
 */
#include "pdf/base/objects/pdf_base.h"

#include <typeinfo>

void TdxPDFBase::Write(TdxPDFWriter&) const {}

bool TdxPDFBase::Equals(const TdxPDFBase* other) const {
  return other != nullptr && typeid(*this) == typeid(*other);
}
