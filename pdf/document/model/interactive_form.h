#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pdf/base/geometry/pdf_rectangle.h"
#include "pdf/document/model/interactive_form_field.h"
#include "pdf/document/objects/pdf_object.h"
#include "platform/bytes.h"

class TdxPDFArray;
class TdxPDFDictionary;
class TdxPDFPage;

// The XFA packets of the form, kept as one text.
struct TdxPDFXFAForm {
  std::string Content;
  // Appends the bytes as UTF-8 text.
  void Initialize(const TBytes& data);
  TBytes ToByteArray() const { return TBytes(Content.begin(), Content.end()); }
};

// The document's interactive form: the catalog's /AcroForm dictionary and the
// tree of fields read from it. The dictionaries stay the file's (a save
// writes them); changes to fields are written into them at once, so the
// catalog may read the form anew at any time (after fields were deleted or
// pages removed).
class TdxPDFInteractiveForm : public TdxPDFObject {
 public:
  static constexpr uint32_t SignaturesExist = 1;
  static constexpr uint32_t AppendOnly = 2;

  explicit TdxPDFInteractiveForm(TdxPDFObject* parent);
  ~TdxPDFInteractiveForm() override;
  using TdxPDFObject::Write;

  TdxPDFDictionary* Dictionary() const { return FDictionary.get(); }
  // Only the form's own entries (/DA, /Q, the dictionary for /DR and
  // /NeedAppearances), no fields: what a field read on its own asks of its form.
  void ReadDefaults(TdxPDFDictionary* dictionary);
  // The top-level fields in /Fields order.
  const std::vector<RefPtr<TdxPDFInteractiveFormField>>& Fields() const { return FFields; }
  // Every field of the tree, depth first in /Fields and /Kids order.
  std::vector<TdxPDFInteractiveFormField*> AllFields() const;
  // Field dictionaries the read left out: a /Kids cycle, a field met twice,
  // nesting deeper than the limit.
  int SkippedFieldCount() const { return FSkippedFieldCount; }

  bool NeedAppearances() const;
  void SetNeedAppearances(bool value);
  // The form's /DA, /Q and /SigFlags.
  const std::string& DefaultAppearance() const { return FDefaultAppearance; }
  TdxPDFTextJustify DefaultTextJustify() const { return FDefaultTextJustify; }
  uint32_t SignatureFlags() const;
  bool HasSignatureFields() const { return (SignatureFlags() & SignaturesExist) != 0; }
  // /DR as read; null without one.
  TdxPDFDictionary* Resources() const;
  const TdxPDFXFAForm& XFAForm() const { return FXFAForm; }

  // The page a widget dictionary is on; null when on none.
  TdxPDFPage* FindWidgetPage(const TdxPDFDictionary* widget);

  // Puts a new field into the tree and its dictionary into /Fields or its
  // parent's /Kids (each once).
  void Add(TdxPDFInteractiveFormField* field);
  // A field whose value changed: when its top-most ancestor was read from a
  // widget /Fields does not reach, that ancestor goes into /Fields (made
  // when missing), and ancestors read with kids that named them without a
  // /Kids get one, so that other readers find the field in the saved file.
  void ListChangedField(TdxPDFInteractiveFormField* field);
  // Takes the field (and a parent left without kids) out of the tree and its
  // widgets off their pages; with flatten their appearances are drawn into
  // the pages first. Nothing for a field that is not in this form.
  void Delete(TdxPDFInteractiveFormField* field, bool flatten);
  // A new text field with a widget on the page (index from 0) over the
  // rectangle (user space); "The page index should be in the range from 0 to
  // N." for a page the document lacks.
  RefPtr<TdxPDFInteractiveFormField> AddTextField(const std::string& name, int pageIndex,
                                                  const TdxPDFRectangle& rect);

  // The factory generation the fields were made with.
  int FactoryGeneration() const { return FFactoryGeneration; }

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  struct TReadState;
  void ReadKids(TdxPDFArray* kids, TdxPDFInteractiveFormField* parent,
                const std::string& inheritedType, int depth, TReadState& state);
  void ReadXFA(TdxPDFBase* value);
  // The elements with each kid replaced by the top of its /Parent chain (a
  // field listed below its parent is read with it), each once, leaving out
  // those read already; kids of a parent without /Kids are noted as its kids.
  RefPtr<TdxPDFArray> TopLevelFields(const std::vector<RefPtr<TdxPDFBase>>& elements,
                                     TReadState& state) const;
  // Every page's annotations, once, in page order, and the page of each.
  void ReadWidgetPages();
  // The widget annotations of the pages, in page order.
  std::vector<TdxPDFDictionary*> PageWidgets();
  void FindWidget(TdxPDFInteractiveFormField* field);
  bool Contains(TdxPDFInteractiveFormField* field) const;
  void RemoveFromTree(TdxPDFInteractiveFormField* field);
  void RemoveWidgets(TdxPDFInteractiveFormField* field, bool flatten);
  TdxPDFArray* FieldsArray() const;

  RefPtr<TdxPDFDictionary> FDictionary;
  std::vector<RefPtr<TdxPDFInteractiveFormField>> FFields;
  std::string FDefaultAppearance;
  TdxPDFTextJustify FDefaultTextJustify = tjLeftJustified;
  TdxPDFXFAForm FXFAForm;
  int FSkippedFieldCount = 0;
  int FFactoryGeneration = 0;
  // Top-level fields read from widgets /Fields does not reach, not listed yet.
  std::unordered_set<const TdxPDFInteractiveFormField*> FUnlistedFields;
  bool FWidgetPagesRead = false;
  std::unordered_map<const TdxPDFDictionary*, TdxPDFPage*> FWidgetPages;
  std::vector<RefPtr<TdxPDFDictionary>> FPageAnnotations;
};
