#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/base/geometry/pdf_color.h"
#include "pdf/base/geometry/pdf_line_style.h"
#include "pdf/base/geometry/pdf_page_geometry.h"
#include "pdf/base/geometry/pdf_rectangle.h"
#include "pdf/base/objects/dictionary_value_types.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/utils/pdf_date_time.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/objects/pdf_object.h"
#include "pdf/document/resources/string_form_dictionary.h"

enum TdxPDFBorderStyle {
  bsSolid,
  bsDot,
  bsDash,
  bsDashDot,
  bsDashDotDot,
  bsBeveled,
  bsInset,
  bsUnderline
};
enum TdxPDFAnnotationAppearanceState { asNormal, asRollover, asDown };

// A dash array as files give it: the plain form [3 2] or the nested form
// [[3 2] 0]; a single number is a one-element pattern. Solid for anything else.
RefPtr<TdxPDFLineStyle> ReadAnnotationDashPattern(TdxPDFDocumentRepository* repository,
                                                  TdxPDFBase* value);

// /BS: the border's width and style.
class TdxPDFCatalog;
class TdxPDFXForm;

class TdxPDFAnnotationBorderStyle : public TdxPDFObject {
 public:
  using TdxPDFObject::TdxPDFObject;
  using TdxPDFObject::Write;
  const std::string& StyleName() const { return FStyleName; }
  float Width() const { return FWidth; }
  TdxPDFLineStyle* LineStyle() const { return FLineStyle.get(); }
  TdxPDFBorderStyle Style() const;
  void SetStyle(TdxPDFBorderStyle style);
  void SetWidth(float width);
  // The width and dash of a /Border array: solid, or "D" with its pattern.
  void AssignBorder(float width, RefPtr<TdxPDFLineStyle> lineStyle);
  RefPtr<TdxPDFBase> CreateWriterObject(TdxPDFWriterHelper& helper) override;

 protected:
  void Initialize() override;
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  void CreateDashPattern(TdxPDFBorderStyle style);

  std::string FStyleName = "S";
  float FWidth = 1;
  RefPtr<TdxPDFLineStyle> FLineStyle;
};

// /Border [horizontal radius, vertical radius, width, dash array].
class TdxPDFAnnotationBorder : public TdxPDFObject {
 public:
  using TdxPDFObject::TdxPDFObject;
  using TdxPDFObject::Write;
  double HorizontalCornerRadius() const { return FHorizontalCornerRadius; }
  double VerticalCornerRadius() const { return FVerticalCornerRadius; }
  double LineWidth() const { return FLineWidth; }
  TdxPDFLineStyle* LineStyle() const { return FLineStyle.get(); }
  // Solid, square corners, width 1.
  bool IsDefault() const;
  RefPtr<TdxPDFBase> CreateWriterObject(TdxPDFWriterHelper& helper) override;

 protected:
  void Initialize() override;
  // Reads the annotation dictionary's /Border; a negative value keeps the default.
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  double FHorizontalCornerRadius = 0;
  double FVerticalCornerRadius = 0;
  double FLineWidth = 1;
  RefPtr<TdxPDFLineStyle> FLineStyle;
};

class TdxPDFCustomAnnotation;

// Visits an annotation once, whatever its kind.
class IdxPDFCustomAnnotationVisitor {
 public:
  virtual void Visit(TdxPDFCustomAnnotation* annotation) = 0;

 protected:
  ~IdxPDFCustomAnnotationVisitor() = default;
};

// What every annotation has: the entries read from its dictionary (on first
// use), its page, its appearance streams by state. The dictionary is kept:
// a save writes its entries as they were, the model's own over them.
class TdxPDFCustomAnnotation : public TdxPDFObject {
 public:
  static constexpr std::string_view ClassTypeName = "Annot";
  static constexpr uint16_t FlagInvisible = 1;
  static constexpr uint16_t FlagHidden = 2;
  static constexpr uint16_t FlagPrint = 4;
  static constexpr uint16_t FlagNoView = 32;
  static constexpr uint16_t FlagReadOnly = 64;

  // Out of line: the members' types are complete there.
  explicit TdxPDFCustomAnnotation(TdxPDFObject* parent);
  using TdxPDFObject::Write;
  ~TdxPDFCustomAnnotation() override;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }

  // The annotation of a page's /Annots entry, of the kind its /Subtype names
  // (this base class for kinds the model does not know); null for one that
  // is no dictionary.
  static RefPtr<TdxPDFCustomAnnotation> CreateFromValue(TdxPDFPage* page, TdxPDFBase* value);

  TdxPDFPage* Page() const { return FPage; }
  // The catalog above the page; null outside a document.
  TdxPDFCatalog* Catalog() const;
  TdxPDFDictionary* Dictionary() const { return FDictionary.get(); }
  std::string Subtype();
  // /Rect, normalised (left <= right, bottom <= top).
  TdxPDFRectangle Rect();
  // A built appearance that covers more than the rectangle moves it.
  void SetRect(const TdxPDFRectangle& rect);
  const std::string& Contents();
  const std::string& Name();
  const TdxPDFDateTime& Modified();
  uint16_t Flags();
  const std::string& AppearanceName();
  int32_t StructParent();
  const TdxPDFColor& Color();
  TdxPDFAnnotationBorder* Border();
  // /BS; null without one.
  TdxPDFAnnotationBorderStyle* BorderStyle();
  // The border drawn: /BS, else the width and dash of /Border as readers
  // take them; null with neither.
  TdxPDFAnnotationBorderStyle* DrawnBorderStyle();

  void SetBorderStyle(RefPtr<TdxPDFAnnotationBorderStyle> style);

  // The page's index in the document; -1 when it is in none.
  int PageIndex();
  // The rectangle on its page.
  TdxPDFPageRect PageRect();
  virtual void Accept(IdxPDFCustomAnnotationVisitor& visitor) { visitor.Visit(this); }

  bool IsHidden() { return (Flags() & FlagHidden) != 0; }
  bool IsReadOnly() { return (Flags() & FlagReadOnly) != 0; }
  // Not hidden, not NoView, with a rectangle of some size.
  bool IsVisible();

  // The state names of an appearance entry (/N, /R, /D) given as a dictionary of states.
  std::vector<std::string> AppearanceStateNames(TdxPDFAnnotationAppearanceState state);
  // The appearance stream of the state: under the name (the current /AS when
  // empty) for an entry of states, else the entry's one stream; null for none.
  TdxPDFStream* GetAppearanceStream(TdxPDFAnnotationAppearanceState state,
                                    std::string_view name = {});
  // The form of that stream (one model object per stream); null for none.
  RefPtr<TdxPDFXForm> GetAppearanceForm(TdxPDFAnnotationAppearanceState state,
                                        std::string_view name = {});
  // The forms of an appearance entry given as a dictionary of states, by
  // state name in the entry's order; empty for one stream or none.
  TdxPDFStringFormDictionary GetAppearanceForms(TdxPDFAnnotationAppearanceState state);
  // The box of a built appearance: the rectangle's size at the origin.
  virtual TdxPDFRectangle AppearanceBBox();
  // The appearance built for an annotation the file gives none; null before
  // (or when building failed: it is tried once).
  RefPtr<TdxPDFXForm> GeneratedAppearance();
  bool IsAppearanceGenerated();
  void SetGeneratedAppearance(RefPtr<TdxPDFXForm> form);
  // Whether the page draws it: never when hidden; on screen unless NoView, in
  // print only with the Print flag. A rectangle of some size in both cases.
  bool IsDrawn(bool printing);

  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

  // A change made through the model (a setter, a sub-object's change): the
  // page then writes the annotation from its model, not as read.
  bool IsEdited() const { return FEdited; }
  void Changed(TdxPDFDocumentChanges changes) override;

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;
  virtual void ReadAnnotationDictionary(TdxPDFDictionary* dictionary);
  void EnsureResolved();
  // Entries for the kinds' reading: a value of the wrong kind reads as absent.
  TdxPDFBase* Entry(const TdxPDFDictionary* dictionary, const char* key);
  // A string or name as text.
  std::string ReadText(const TdxPDFDictionary* dictionary, const char* key);
  // A finite number, else the default.
  double ReadNumber(const TdxPDFDictionary* dictionary, const char* key, double defaultValue);
  bool ReadBoolean(const TdxPDFDictionary* dictionary, const char* key, bool defaultValue);
  // An array of 1, 3 or 4 numbers; the null colour otherwise.
  TdxPDFColor ReadColor(const TdxPDFDictionary* dictionary, const char* key);
  // The finite numbers of an array entry, at most the count; empty when the
  // entry is no array or an element is no finite number.
  std::vector<double> ReadNumbers(const TdxPDFDictionary* dictionary, const char* key,
                                  size_t maxCount);

 private:
  std::recursive_mutex FLock;
  bool FResolved = true;
  // Not owned: the page's data holds its annotations.
  TdxPDFPage* FPage = nullptr;
  RefPtr<TdxPDFDictionary> FDictionary;
  TdxPDFRectangle FRect;
  std::string FContents;
  std::string FName;
  TdxPDFDateTime FModified;
  uint16_t FFlags = 0;
  std::string FAppearanceName;
  int32_t FStructParent = dxPDFUndefinedNumber;
  TdxPDFColor FColor = TdxPDFColor::Null();
  RefPtr<TdxPDFAnnotationBorder> FBorder;
  RefPtr<TdxPDFAnnotationBorderStyle> FBorderStyle;
  // Made from /Border when there is no /BS; never written.
  RefPtr<TdxPDFAnnotationBorderStyle> FBorderFromArray;
  RefPtr<TdxPDFXForm> FGeneratedAppearance;
  bool FAppearanceGenerated = false;
  std::atomic<bool> FEdited = false;
};
