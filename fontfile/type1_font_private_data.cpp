/*
 * Rejects private data whose hinting lists exceed the format's limits; a zone counts once, so
 * seven zones mean fourteen numbers.
 */
#include "fontfile/type1_font_private_data.h"

#include "pdf/base/utils/pdf_utils.h"

void TdxType1FontPrivateData::CheckLimits() const {
  if (FBlueValues.size() > MaxBlueValues || FFamilyBlues.size() > MaxBlueValues ||
      FOtherBlues.size() > MaxOtherBlues || FFamilyOtherBlues.size() > MaxOtherBlues ||
      FStemSnapH.size() > MaxStemSnap || FStemSnapV.size() > MaxStemSnap)
    TdxPDFUtils::RaiseException();
}
