#pragma once

#include <string>
#include <string_view>

#include "pdf/document/objects/pdf_object.h"
#include "pdf/document/resources/xobject.h"

class TdxPDFCustomColorSpace;

// The group attributes of a form: its blending colour space ("CS"), and
// whether it is isolated ("I") and knockout ("K"); both default to false.
class TdxPDFTransparencyGroup : public TdxPDFObject {
 public:
  static constexpr std::string_view ClassTypeName = "Group";
  using TdxPDFObject::TdxPDFObject;
  ~TdxPDFTransparencyGroup() override;

  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  // Null when the group names none (or one that cannot be read).
  TdxPDFCustomColorSpace* ColorSpace() const;
  bool Isolated() const { return FIsolated; }
  bool Knockout() const { return FKnockout; }

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  RefPtr<TdxPDFObject> FColorSpace;
  bool FIsolated = false;
  bool FKnockout = false;
};

// A form XObject with a Group dictionary: drawn as a transparency group, and
// the only kind of form a soft mask takes as its group.
class TdxPDFXFormGroup : public TdxPDFXForm {
 public:
  using TdxPDFXForm::TdxPDFXForm;
  ~TdxPDFXFormGroup() override;

  // Null only for a group dictionary that could not be read.
  TdxPDFTransparencyGroup* Group() const { return FGroup.get(); }

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  RefPtr<TdxPDFTransparencyGroup> FGroup;
};
