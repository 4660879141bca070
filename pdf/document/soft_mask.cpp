/*
 * Keeps the dictionary a soft mask was read from and writes the mask back as its subtype name plus
 * the entries carried over from that dictionary; the empty mask is written as a bare name.
 */
#include "pdf/document/soft_mask.h"

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/document/writer_dictionary.h"

bool TdxPDFCustomSoftMask::IsSame(const TdxPDFCustomSoftMask*) const {
  return false;
}

void TdxPDFCustomSoftMask::DoRead(TdxPDFDictionary* dictionary) {
  FDictionary = dictionary;
}

void TdxPDFCustomSoftMask::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  TdxPDFObject::Write(helper, dictionary);
  dictionary.Add("S", MakeRef<TdxPDFName>(GetMaskTypeName()));
  // The group and the transfer function go as they were read until their
  // classes write them.
  if (FDictionary) {
    // A key the dictionary lacks is skipped, so no null entry is written.
    for (const char* key : {"G", "TR", "BC"})
      if (TdxPDFBase* value = FDictionary->GetValue(key))
        dictionary.Add(key, RefPtr<TdxPDFBase>(value));
  }
}

RefPtr<TdxPDFBase> TdxPDFEmptySoftMask::CreateWriterObject(TdxPDFWriterHelper&) {
  return MakeRef<TdxPDFName>("None");
}
