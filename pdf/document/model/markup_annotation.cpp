/*
 * Reads markup annotations from their PDF dictionaries into fields and writes the fields back.
 * Each class extends ReadAnnotationDictionary and Write and calls its parent first, so a derived
 * reader can rely on the common entries being filled already. The getters go through
 * EnsureResolved before they hand out a field. Border effects are separate small objects that free
 * text and shape annotations own. Input is normalised while reading, with numbers clamped, unknown
 * values mapped to defaults and ink data capped, so the writers can put out the fields without
 * checking them again.
 */
#include "pdf/document/model/markup_annotation.h"

#include <algorithm>
#include <exception>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/model/file_attachment.h"
#include "pdf/document/model/navigation_utils.h"
#include "pdf/document/objects/document_limits.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"

namespace {

// Empty text leaves the key out, so optional entries need no test at the call.
void AddMarkupText(TdxPDFWriterDictionary& dictionary, const char* key, const std::string& text) {
  if (!text.empty()) dictionary.Add(key, TdxPDFString::CreateFromText(text));
}

}  // namespace

// TdxPDFAnnotationBorderEffect

RefPtr<TdxPDFAnnotationBorderEffect> TdxPDFAnnotationBorderEffect::Parse(
    TdxPDFObject* parent, TdxPDFDictionary* annotation) {
  TdxPDFDocumentRepository* repository = parent->GetRepository();
  TdxPDFDictionary* effect = TdxPDFNavigationUtils::ResolveDictionary(
      repository, TdxPDFNavigationUtils::GetEntry(repository, annotation, "BE"));
  // Null tells the owner that there is no effect, and its Write then adds no /BE.
  if (!effect) return nullptr;
  RefPtr<TdxPDFAnnotationBorderEffect> result =
      TdxPDFObject::Create<TdxPDFAnnotationBorderEffect>(parent);
  result->Read(effect);
  return result;
}

void TdxPDFAnnotationBorderEffect::DoRead(TdxPDFDictionary* dictionary) {
  TdxPDFDocumentRepository* repository = GetRepository();
  FStyle =
      TdxPDFUtils::ConvertToStr(TdxPDFNavigationUtils::GetEntry(repository, dictionary, "S")) == "C"
          ? esCloudy
          : esNo;
  TdxPDFBase* intensity = TdxPDFNavigationUtils::GetEntry(repository, dictionary, "I");
  FIntensity = 0;
  // A value that is missing, of another type or not finite leaves the intensity at 0, as set
  // above, so a repeated read keeps nothing old. Numbers are clamped to 0 to 2: 3.5 becomes 2 and
  // -1 becomes 0.
  if (intensity && (intensity->ObjectType() == otInteger || intensity->ObjectType() == otDouble)) {
    const double value = TdxPDFUtils::ConvertToDouble(intensity);
    if (std::isfinite(value)) FIntensity = std::min(2.0, std::max(0.0, value));
  }
}

RefPtr<TdxPDFBase> TdxPDFAnnotationBorderEffect::CreateWriterObject(TdxPDFWriterHelper& helper) {
  RefPtr<TdxPDFWriterDictionary> result = helper.CreateDictionary();
  // Zero is left out because DoRead gives 0 for a missing /I. The style is written in both cases,
  // and DoRead takes any value but "C" as no effect, so "S" reads back as esNo.
  if (FIntensity != 0) result->Add("I", FIntensity);
  result->Add("S", MakeRef<TdxPDFString>(FStyle == esCloudy ? "C" : "S"));
  return result;
}

// TdxPDFMarkupAnnotation

RefPtr<TdxPDFCustomAnnotation> TdxPDFMarkupAnnotation::InReplyTo() {
  EnsureResolved();
  TdxPDFPage* page = Page();
  if (!FInReplyTo || !page) return nullptr;
  // The match is by identity of the dictionary object, not by content. The search covers the
  // annotations of this page, so a reply target on another page gives null, as does a dictionary
  // without an annotation object here.
  for (const RefPtr<TdxPDFCustomAnnotation>& annotation :
       page->GetPageData()->AnnotationObjects(page))
    if (annotation->Dictionary() == FInReplyTo.get() && annotation.get() != this) return annotation;
  return nullptr;
}

void TdxPDFMarkupAnnotation::ReadAnnotationDictionary(TdxPDFDictionary* dictionary) {
  TdxPDFActionAnnotation::ReadAnnotationDictionary(dictionary);
  // An entry that is no string leaves the date as it was, and Write skips a null date.
  if (auto* date = PDFCast<TdxPDFString>(Entry(dictionary, "CreationDate")))
    FCreationDate = TdxPDFDateTime::Parse(date->Value());
  FIntent = ReadText(dictionary, "IT");
  auto* reply = PDFCast<TdxPDFDictionary>(Entry(dictionary, "IRT"));
  // An annotation that names itself as its reply target is treated as having none. Only the
  // dictionary is stored here; InReplyTo looks up the annotation when asked.
  FInReplyTo.reset(reply != dictionary ? reply : nullptr);
  // The current opacity, 1 at first, is the fallback for a missing /CA. The result stays within 0
  // to 1: 1.5 becomes 1 and -0.2 becomes 0.
  FOpacity = std::min(1.0, std::max(0.0, ReadNumber(dictionary, "CA", FOpacity)));
  FRichText = ReadText(dictionary, "RC");
  FSubject = ReadText(dictionary, "Subj");
  FTitle = ReadText(dictionary, "T");
}

const TdxPDFDateTime& TdxPDFMarkupAnnotation::CreationDate() {
  EnsureResolved();
  return FCreationDate;
}

double TdxPDFMarkupAnnotation::Opacity() {
  EnsureResolved();
  return FOpacity;
}

const std::string& TdxPDFMarkupAnnotation::RichText() {
  EnsureResolved();
  return FRichText;
}

const std::string& TdxPDFMarkupAnnotation::Subject() {
  EnsureResolved();
  return FSubject;
}

const std::string& TdxPDFMarkupAnnotation::Title() {
  EnsureResolved();
  return FTitle;
}

const std::string& TdxPDFMarkupAnnotation::Intent() {
  EnsureResolved();
  return FIntent;
}

std::string TdxPDFMarkupAnnotation::Hint() {
  const std::string& contents = Contents();
  // Title "Note" with contents "Check" gives "Note", a line break and "Check". An empty title
  // still leaves the line break in front.
  return contents.empty() ? std::string() : Title() + "\r\n" + contents;
}

void TdxPDFMarkupAnnotation::WritePadding(TdxPDFWriterDictionary& dictionary,
                                          const TdxPDFRectangle& padding) {
  // A null rectangle means no padding and writes no entry.
  if (padding.IsNull()) return;
  dictionary.Add("RD", MakeRef<TdxPDFArray>(std::vector<double>{padding.FLeft, padding.FBottom,
                                                                padding.FRight, padding.FTop}));
}

void TdxPDFMarkupAnnotation::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  TdxPDFActionAnnotation::Write(helper, dictionary);
  if (!FCreationDate.IsNull()) dictionary.AddDate("CreationDate", FCreationDate);
  AddMarkupText(dictionary, "T", FTitle);
  AddMarkupText(dictionary, "Subj", FSubject);
  // Opacity is written even at its default of 1, unlike the texts around it, which are dropped
  // when empty.
  dictionary.Add("CA", FOpacity);
  AddMarkupText(dictionary, "RC", FRichText);
  AddMarkupText(dictionary, "IT", FIntent);
}

// TdxPDFTextAnnotation

void TdxPDFTextAnnotation::ReadAnnotationDictionary(TdxPDFDictionary* dictionary) {
  TdxPDFMarkupAnnotation::ReadAnnotationDictionary(dictionary);
  FIsOpened = ReadBoolean(dictionary, "Open", false);
  const std::string name = ReadText(dictionary, "Name");
  // The default icon name survives a missing or empty /Name, so IconName is not empty after
  // reading.
  if (!name.empty()) FIconName = name;
  FState = ReadText(dictionary, "State");
  FStateModel = ReadText(dictionary, "StateModel");
}

const std::string& TdxPDFTextAnnotation::IconName() {
  EnsureResolved();
  return FIconName;
}

bool TdxPDFTextAnnotation::IsOpened() {
  EnsureResolved();
  return FIsOpened;
}

const std::string& TdxPDFTextAnnotation::State() {
  EnsureResolved();
  return FState;
}

const std::string& TdxPDFTextAnnotation::StateModel() {
  EnsureResolved();
  return FStateModel;
}

void TdxPDFTextAnnotation::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  TdxPDFMarkupAnnotation::Write(helper, dictionary);
  dictionary.AddName("Name", FIconName);
  // A closed note is the default when reading, so false needs no entry.
  if (FIsOpened) dictionary.Add("Open", true);
  AddMarkupText(dictionary, "State", FState);
  AddMarkupText(dictionary, "StateModel", FStateModel);
}

// TdxPDFFreeTextAnnotation

void TdxPDFFreeTextAnnotation::ReadAnnotationDictionary(TdxPDFDictionary* dictionary) {
  // Free text builds on the text annotation, so the icon name, open flag and state entries are
  // read for it too, and Write puts them out by the same route.
  TdxPDFTextAnnotation::ReadAnnotationDictionary(dictionary);
  FDefaultAppearance = ReadText(dictionary, "DA");
  const double justify = ReadNumber(dictionary, "Q", 0);
  // 1 is centred and 2 is right; a missing entry or any other number, such as 1.5 or 7, is left
  // justified.
  FTextJustify = justify == 1 ? tjCentered : justify == 2 ? tjRightJustified : tjLeftJustified;
  FDefaultStyle = ReadText(dictionary, "DS");
  FCallout = ReadNumbers(dictionary, "CL", 6);
  FBorderEffect = TdxPDFAnnotationBorderEffect::Parse(this, dictionary);
  // Padding is worked out against the annotation rectangle, so Rect() must already be usable at
  // this point; the parent's read comes first.
  FPadding = dictionary->GetPadding(Rect());
  // Intent() runs EnsureResolved again in the middle of reading, which must stay harmless. FIntent
  // has been filled by the parent's read above; moving this line before that call would classify
  // an empty text.
  const std::string& intent = Intent();
  // Both spellings of the typewriter intent are accepted. Unknown or empty intents count as plain
  // free text, while Intent() still returns the text as read and that text is what gets written.
  FFreeTextIntent = intent == "FreeTextCallout" ? aiFreeTextCallout
                    : intent == "FreeTextTypewriter" || intent == "FreeTextTypeWriter"
                        ? aiFreeTextTypeWriter
                        : aiFreeText;
  // The two endings are passed in to be filled and start as lesNone.
  dictionary->TryGetLineEndingStyle(FCalloutStart, FCalloutFinish);
}

const std::string& TdxPDFFreeTextAnnotation::DefaultAppearance() {
  EnsureResolved();
  return FDefaultAppearance;
}

const std::string& TdxPDFFreeTextAnnotation::DefaultStyle() {
  EnsureResolved();
  return FDefaultStyle;
}

TdxPDFFreeTextAnnotationIntent TdxPDFFreeTextAnnotation::FreeTextIntent() {
  EnsureResolved();
  return FFreeTextIntent;
}

TdxPDFTextJustify TdxPDFFreeTextAnnotation::TextJustify() {
  EnsureResolved();
  return FTextJustify;
}

TdxPDFRectangle TdxPDFFreeTextAnnotation::Padding() {
  EnsureResolved();
  return FPadding;
}

TdxPDFAnnotationBorderEffect* TdxPDFFreeTextAnnotation::BorderEffect() {
  EnsureResolved();
  return FBorderEffect.get();
}

const std::vector<double>& TdxPDFFreeTextAnnotation::Callout() {
  EnsureResolved();
  return FCallout;
}

TdxPDFAnnotationLineEndingStyle TdxPDFFreeTextAnnotation::CalloutStartLineEnding() {
  EnsureResolved();
  return FCalloutStart;
}

TdxPDFAnnotationLineEndingStyle TdxPDFFreeTextAnnotation::CalloutFinishLineEnding() {
  EnsureResolved();
  return FCalloutFinish;
}

void TdxPDFFreeTextAnnotation::Write(TdxPDFWriterHelper& helper,
                                     TdxPDFWriterDictionary& dictionary) {
  TdxPDFTextAnnotation::Write(helper, dictionary);
  AddMarkupText(dictionary, "DA", FDefaultAppearance);
  // The enum value goes out as the number itself, which works because its order matches the 0, 1
  // and 2 that reading understands.
  dictionary.Add("Q", static_cast<int32_t>(FTextJustify));
  AddMarkupText(dictionary, "DS", FDefaultStyle);
  if (FBorderEffect) dictionary.AddInline("BE", FBorderEffect.get());
  if (!FCallout.empty()) dictionary.Add("CL", MakeRef<TdxPDFArray>(FCallout));
  WritePadding(dictionary, FPadding);
  dictionary.Add("LE", FCalloutStart, FCalloutFinish);
}

// TdxPDFFileAttachmentAnnotation

void TdxPDFFileAttachmentAnnotation::ReadAnnotationDictionary(TdxPDFDictionary* dictionary) {
  TdxPDFMarkupAnnotation::ReadAnnotationDictionary(dictionary);
  TdxPDFBase* specification = Entry(dictionary, "FS");
  // A plain string or name is kept as text; a dictionary is turned into a file specification
  // further down.
  if (PDFCast<TdxPDFString>(specification) || PDFCast<TdxPDFName>(specification))
    FFileSystem = TdxPDFUtils::ConvertToStr(specification);
  // The first key that yields text wins, so /UF goes before /F and the platform names. If none
  // does, the file name ends up empty.
  for (const char* key : {"UF", "F", "DOS", "Mac", "Unix"}) {
    FFileName = ReadText(dictionary, key);
    if (!FFileName.empty()) break;
  }
  // The specification object needs the catalog. Without one, or when /FS is no dictionary,
  // FFileSpecification is not set here and Attachment() depends on it.
  if (TdxPDFCatalog* catalog = Catalog()) {
    if (PDFCast<TdxPDFDictionary>(specification)) {
      FFileSpecification =
          TdxPDFFileSpecification::CreateFromValue(catalog, dictionary->GetValue("FS"));
    }
  }
  FDescription = ReadText(dictionary, "Desc");
  const std::string icon = ReadText(dictionary, "Name");
  // Without a usable /Name the default icon name stays.
  if (!icon.empty()) FIconName = icon;
}

const std::string& TdxPDFFileAttachmentAnnotation::Description() {
  EnsureResolved();
  return FDescription;
}

const std::string& TdxPDFFileAttachmentAnnotation::FileName() {
  EnsureResolved();
  return FFileName;
}

const std::string& TdxPDFFileAttachmentAnnotation::IconName() {
  EnsureResolved();
  return FIconName;
}

TdxPDFFileSpecification* TdxPDFFileAttachmentAnnotation::GetFileSpecification() {
  EnsureResolved();
  return FFileSpecification.get();
}

TdxPDFFileAttachment* TdxPDFFileAttachmentAnnotation::Attachment() {
  // Going through the getter makes sure the annotation is resolved before the pointer is tested.
  TdxPDFFileSpecification* specification = GetFileSpecification();
  return specification ? specification->Attachment() : nullptr;
}

void TdxPDFFileAttachmentAnnotation::Write(TdxPDFWriterHelper& helper,
                                           TdxPDFWriterDictionary& dictionary) {
  TdxPDFMarkupAnnotation::Write(helper, dictionary);
  // The /FS entry as read is carried with the dictionary.
  dictionary.Add("Name", TdxPDFString::CreateFromText(FIconName));
  AddMarkupText(dictionary, "Desc", FDescription);
}

// TdxPDFShapeAnnotation

void TdxPDFShapeAnnotation::ReadAnnotationDictionary(TdxPDFDictionary* dictionary) {
  TdxPDFMarkupAnnotation::ReadAnnotationDictionary(dictionary);
  FInteriorColor = ReadColor(dictionary, "IC");
  // The annotation passes itself as parent, which gives the effect its access to the document
  // repository.
  FBorderEffect = TdxPDFAnnotationBorderEffect::Parse(this, dictionary);
  FPadding = dictionary->GetPadding(Rect());
}

TdxPDFAnnotationBorderEffect* TdxPDFShapeAnnotation::BorderEffect() {
  EnsureResolved();
  return FBorderEffect.get();
}

const TdxPDFColor& TdxPDFShapeAnnotation::InteriorColor() {
  EnsureResolved();
  return FInteriorColor;
}

TdxPDFRectangle TdxPDFShapeAnnotation::Padding() {
  EnsureResolved();
  return FPadding;
}

void TdxPDFShapeAnnotation::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  TdxPDFMarkupAnnotation::Write(helper, dictionary);
  // The effect is optional, and FBorderEffect is null when the dictionary had no usable /BE.
  if (FBorderEffect) dictionary.AddInline("BE", FBorderEffect.get());
  dictionary.Add("IC", FInteriorColor);
  WritePadding(dictionary, FPadding);
}

// TdxPDFInkAnnotation

void TdxPDFInkAnnotation::ReadAnnotationDictionary(TdxPDFDictionary* dictionary) {
  TdxPDFMarkupAnnotation::ReadAnnotationDictionary(dictionary);
  // Cleared before the type test, so a read without a valid /InkList leaves no strokes from an
  // earlier one.
  FInks.clear();
  auto* inks = PDFCast<TdxPDFArray>(Entry(dictionary, "InkList"));
  if (!inks) return;
  // Counts points over the whole list, not per stroke, so the cap bounds the memory of the
  // annotation as a whole.
  size_t points = 0;
  for (const auto& element : inks->ElementList()) {
    auto* ink =
        PDFCast<TdxPDFArray>(TdxPDFNavigationUtils::Resolve(GetRepository(), element.get()));
    // A stroke that is no array ends the list there.
    if (!ink || FInks.size() >= TdxPDFDocumentLimits::MaxAnnotationPaths) break;
    std::vector<TdxPointF> stroke;
    std::vector<double> numbers;
    // Coordinates come in pairs, so an odd count spoils the stroke. So does one element that is no
    // finite number: the loop stops at it and no point of that stroke is used.
    bool valid = ink->Count() % 2 == 0;
    for (int i = 0; valid && i < ink->Count(); ++i) {
      TdxPDFBase* value = TdxPDFNavigationUtils::Resolve(GetRepository(), ink->GetElement(i));
      valid = value && (value->ObjectType() == otInteger || value->ObjectType() == otDouble) &&
              std::isfinite(TdxPDFUtils::ConvertToDouble(value));
      if (valid) numbers.push_back(TdxPDFUtils::ConvertToDouble(value));
    }
    // [1 2 3 4] gives the points (1, 2) and (3, 4), while [1 2 3] gives none. When the shared
    // point cap is reached inside a stroke, the rest of it is cut off and later strokes stay
    // empty.
    if (valid)
      for (size_t i = 0;
           i + 1 < numbers.size() && points < TdxPDFDocumentLimits::MaxAnnotationPoints;
           i += 2, ++points)
        stroke.emplace_back(static_cast<float>(numbers[i]), static_cast<float>(numbers[i + 1]));
    // A spoiled stroke is still added, as an empty one, so the positions in FInks match those in
    // the /InkList array.
    FInks.push_back(std::move(stroke));
  }
}

const std::vector<std::vector<TdxPointF>>& TdxPDFInkAnnotation::Inks() {
  EnsureResolved();
  return FInks;
}

void TdxPDFInkAnnotation::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  TdxPDFMarkupAnnotation::Write(helper, dictionary);
  if (FInks.empty()) return;
  RefPtr<TdxPDFArray> inks = MakeRef<TdxPDFArray>();
  for (const auto& stroke : FInks) {
    // Points are flattened back to x, y, x, y, the layout that reading expects. An empty stroke
    // becomes an empty array and keeps its place.
    std::vector<double> numbers;
    for (const TdxPointF& point : stroke) {
      numbers.push_back(point.X);
      numbers.push_back(point.Y);
    }
    inks->Add(MakeRef<TdxPDFArray>(numbers));
  }
  dictionary.Add("InkList", inks);
}
