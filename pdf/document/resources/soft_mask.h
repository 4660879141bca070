#pragma once

#include <string>
#include <string_view>

#include "pdf/base/geometry/pdf_color.h"
#include "pdf/document/objects/pdf_object.h"
#include "pdf/document/resources/functions/pdf_function.h"
#include "pdf/document/resources/transparency_group.h"

// The soft mask of an ExtGState: a group form ("G") whose drawing gives the
// mask, and a transfer function ("TR") applied to its values. The empty mask
// ("None") is the same only as itself; luminosity and alpha masks are never
// the same as another mask.
class TdxPDFCustomSoftMask : public TdxPDFObject {
 public:
  static constexpr std::string_view ClassTypeName = "Mask";
  using TdxPDFObject::TdxPDFObject;
  ~TdxPDFCustomSoftMask() override;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  // The name written under "S".
  virtual std::string GetMaskTypeName() const { return {}; }
  virtual bool IsEmptySoftMask() const { return false; }
  virtual bool IsSame(const TdxPDFCustomSoftMask* other) const;
  TdxPDFDictionary* Dictionary() const { return FDictionary.get(); }
  // Null when "G" is not a stream of a form with a Group dictionary.
  TdxPDFXFormGroup* TransparencyGroup() const { return FTransparencyGroup.get(); }
  // Null for the identity (no "TR", or one that cannot be read).
  TdxPDFCustomFunction* TransparencyFunction() const { return FTransparencyFunction.get(); }
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  RefPtr<TdxPDFDictionary> FDictionary;
  RefPtr<TdxPDFXFormGroup> FTransparencyGroup;
  RefPtr<TdxPDFCustomFunction> FTransparencyFunction;
};

class TdxPDFLuminositySoftMask : public TdxPDFCustomSoftMask {
 public:
  using TdxPDFCustomSoftMask::TdxPDFCustomSoftMask;
  std::string GetMaskTypeName() const override { return "Luminosity"; }
  // "BC" in the group's colour space; empty (no components) when absent or
  // not of that space's size: black then.
  const TdxPDFColor& BackdropColor() const { return FBackdropColor; }

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  TdxPDFColor FBackdropColor;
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
