#pragma once

#include <string>
#include <string_view>

#include "pdf/document/pdf_object.h"

// The soft mask of an ExtGState. The empty mask ("None") is the same only as
// itself; luminosity and alpha masks are never the same as another mask. The
// group form and transfer function of a mask are read with the forms and
// functions; until then a mask keeps the dictionary it was read from.
class TdxPDFCustomSoftMask : public TdxPDFObject {
 public:
  static constexpr std::string_view ClassTypeName = "Mask";
  using TdxPDFObject::TdxPDFObject;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  // The name written under "S".
  virtual std::string GetMaskTypeName() const { return {}; }
  virtual bool IsEmptySoftMask() const { return false; }
  virtual bool IsSame(const TdxPDFCustomSoftMask* other) const;
  TdxPDFDictionary* Dictionary() const { return FDictionary.get(); }
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  RefPtr<TdxPDFDictionary> FDictionary;
};

class TdxPDFLuminositySoftMask : public TdxPDFCustomSoftMask {
 public:
  using TdxPDFCustomSoftMask::TdxPDFCustomSoftMask;
  std::string GetMaskTypeName() const override { return "Luminosity"; }
};

class TdxPDFAlphaSoftMask : public TdxPDFCustomSoftMask {
 public:
  using TdxPDFCustomSoftMask::TdxPDFCustomSoftMask;
  std::string GetMaskTypeName() const override { return "Alpha"; }
};

// No mask; written as the bare name "None".
class TdxPDFEmptySoftMask : public TdxPDFCustomSoftMask {
 public:
  using TdxPDFCustomSoftMask::TdxPDFCustomSoftMask;
  std::string GetMaskTypeName() const override { return "None"; }
  bool IsEmptySoftMask() const override { return true; }
  bool IsSame(const TdxPDFCustomSoftMask* other) const override { return other == this; }
  RefPtr<TdxPDFBase> CreateWriterObject(TdxPDFWriterHelper& helper) override;
};
