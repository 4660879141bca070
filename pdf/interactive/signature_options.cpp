/*
 * Signs a document as part of saving it and lists the signature fields it already has. For a save,
 * CreateSignature checks the request, adds a field with its widget and signature, and records the
 * earlier state in FCreated. PatchSignature then completes the signature in the written file, and
 * FinishSave either moves it to FKept or undoes the additions. The embedded list is built from the
 * form on first use and dropped by Refresh, which these steps call once they have changed the
 * form.
 */
#include "pdf/interactive/signature_options.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/objects/document_limits.h"
#include "pdf/document/repository/reader_dictionary.h"
#include "pdf/interactive/x509_signer.h"

namespace {

// Print and Locked.
constexpr int32_t kSignatureWidgetFlags = 132;
constexpr const char* kIncomplete =
    "Cannot sign the document. The signature information is incomplete.";
constexpr const char* kNoSignatureOption =
    "Cannot sign the document. The certificate's private key produced no signature.";

// The signature fields of the form, with their full names, depth first.
class TSignatureFieldWalker {
 public:
  explicit TSignatureFieldWalker(TdxPDFDocumentRepository* repository) : FRepository(repository) {}

  // Name and type pass down the tree: a kid without /T keeps its parent's name, and one without
  // /FT takes its parent's type. A field "b" under "a" is found as "a.b".
  void Walk(TdxPDFDictionary* field, const std::string& parentName,
            const std::string& inheritedType, int depth) {
    // The visited set ends a loop in /Kids and lists a field reached twice only once; the depth
    // limit bounds the recursion.
    if (!field || depth > TdxPDFDocumentLimits::MaxFieldDepth || !FVisited.insert(field).second)
      return;
    std::string name = parentName;
    if (field->Contains("T")) {
      const std::string partial = field->GetTextString("T");
      name = name.empty() ? partial : name + "." + partial;
    }
    std::string type = TdxPDFUtils::ConvertToStr(field->GetValue("FT"));
    if (type.empty()) type = inheritedType;
    // Stopping here keeps the kids, which would inherit the type, from being listed as signature
    // fields of their own.
    if (type == "Sig") {
      Found.push_back({field, name});
      return;
    }
    if (TdxPDFArray* kids = field->GetArray("Kids"))
      for (int i = 0; i < kids->Count(); ++i)
        Walk(FRepository->TryGetAsDictionary(kids->GetElement(i)), name, type, depth + 1);
  }

  struct TFound {
    TdxPDFDictionary* Field;
    std::string FullName;
  };
  std::vector<TFound> Found;

 private:
  TdxPDFDocumentRepository* FRepository;
  std::unordered_set<const TdxPDFDictionary*> FVisited;
};

// A quarter turn of -90 is given as 270, so the value written to /R is not negative.
int32_t Degrees(TcxRotationAngle angle) {
  switch (angle) {
    case raPlus90:
      return 90;
    case raMinus90:
      return 270;
    case ra180:
      return 180;
    default:
      return 0;
  }
}

RefPtr<TdxPDFArray> NumberArray(std::initializer_list<double> values) {
  RefPtr<TdxPDFArray> array = MakeRef<TdxPDFArray>();
  for (double value : values) array->Add(MakeRef<TdxPDFDouble>(value));
  return array;
}

}  // namespace

// What a signing save added, to be taken out again when the save fails.
struct TdxPDFSignatureOptions::TCreatedField {
  RefPtr<TdxPDFSignature> Signature;
  RefPtr<TdxPDFDictionary> Field;
  TdxPDFPage* Page = nullptr;
  // Null when the page had no /Annots; undoing then removes the key instead of restoring a value.
  // OldFields and OldSigFlags work the same way.
  RefPtr<TdxPDFBase> OldAnnots;
  RefPtr<TdxPDFBase> OldFields;
  RefPtr<TdxPDFBase> OldSigFlags;
  // What the appearance added to the repository.
  std::vector<RefPtr<TdxPDFBase>> Added;
  // Set just before the form is changed, so undoing an earlier failure leaves the form alone.
  // AnnotsChanged does this for the page.
  bool FormChanged = false;
  bool AnnotsChanged = false;
};

TdxPDFSignatureOptions::TdxPDFSignatureOptions(TdxPDFDocument* document) : FDocument(document) {}

TdxPDFSignatureOptions::~TdxPDFSignatureOptions() = default;

TdxPDFSignatureOptions& TdxPDFSignatureOptions::Of(TdxPDFDocument& document) {
  // Options of another type count as none and are replaced.
  if (auto* options = dynamic_cast<TdxPDFSignatureOptions*>(document.SignatureOptions()))
    return *options;
  auto options = std::make_unique<TdxPDFSignatureOptions>(&document);
  TdxPDFSignatureOptions& result = *options;
  document.SetSignatureOptions(std::move(options));
  return result;
}

void TdxPDFSignatureOptions::Assign(const TdxPDFSignatureOptions& source) {
  if (this == &source) return;
  Enabled = source.Enabled;
  FSignature.Assign(source.FSignature);
}

void TdxPDFSignatureOptions::Reset() {
  Enabled = false;
  FSignature.SetCertificate(nullptr);
  FSignature.ContactInfo.clear();
  FSignature.Location.clear();
  FSignature.Reason.clear();
  Refresh();
}

void TdxPDFSignatureOptions::Refresh() {
  FEmbeddedRead = false;
  // The requests go before the fields, since each points to a field it does not own. References
  // handed out by EmbeddedSignatures end here too.
  FEmbeddedSignatures.clear();
  FEmbeddedFields.clear();
}

int TdxPDFSignatureOptions::EmbeddedSignatureCount() {
  ReadEmbeddedSignatures();
  return static_cast<int>(FEmbeddedSignatures.size());
}

const TdxPDFSignatureFieldInfo& TdxPDFSignatureOptions::EmbeddedSignatures(int index) {
  ReadEmbeddedSignatures();
  // An index out of range throws std::out_of_range; a negative one becomes a huge size_t and is
  // caught the same way.
  return *FEmbeddedSignatures.at(static_cast<size_t>(index));
}

void TdxPDFSignatureOptions::ReadEmbeddedSignatures() {
  if (FEmbeddedRead) return;
  // Set before reading, so a damaged form is not tried again on each call; Refresh allows a new
  // attempt.
  FEmbeddedRead = true;
  TdxPDFCatalog* catalog = FDocument ? FDocument->Catalog() : nullptr;
  TdxPDFDocumentRepository* repository = FDocument ? FDocument->Repository() : nullptr;
  if (!catalog || !repository || !catalog->AcroForm()) return;
  TSignatureFieldWalker walker(repository);
  // Finds the page of a widget by the address of its dictionary. When several pages list the same
  // widget, emplace keeps the first.
  std::unordered_map<const TdxPDFDictionary*, int> pageOfWidget;
  // A form that does not read lists what was found before the damage.
  TdxPDFUtils::RunOptional([&] {
    for (TdxPDFDictionary* field : catalog->GetFields()) walker.Walk(field, {}, {}, 0);
    // The annotations of all pages are read only when there is a signature field to place.
    if (walker.Found.empty()) return;
    TdxPDFPageList* pages = catalog->Pages();
    for (int i = 0; i < pages->Count(); ++i) {
      RefPtr<TdxPDFPageData> data = pages->GetPage(i)->GetPageData();
      if (data)
        for (const auto& annotation : data->Annotations())
          pageOfWidget.emplace(annotation.get(), i);
    }
  });
  if (walker.Found.empty()) return;
  for (const auto& found : walker.Found) {
    RefPtr<TdxPDFInteractiveFormSignatureField> field;
    // A field that cannot be read is left out and the rest still follow, so indexes count only the
    // fields that were read.
    if (!TdxPDFUtils::RunOptional([&] {
          field =
              TdxPDFInteractiveFormSignatureField::Parse(repository, found.Field, found.FullName);
        }))
      continue;
    auto info = std::make_unique<TdxPDFSignatureFieldInfo>();
    info->SetField(field.get());
    if (TdxPDFWidgetAnnotation* widget = field->Widget()) {
      auto page = pageOfWidget.find(widget->Dictionary());
      // A widget that no page lists gets -1, which also becomes the page index of the request's
      // bounds.
      field->SetWidgetPageIndex(page == pageOfWidget.end() ? -1 : page->second);
      info->Appearance().Bounds.FPageIndex = field->WidgetPageIndex();
      info->Appearance().RotationAngle =
          TdxPDFUtils::ConvertToRotationAngle(widget->AppearanceCharacteristics()->RotationAngle());
    }
    // An unsigned field still gets its entry, without the details of a signature.
    if (TdxPDFSignature* signature = field->Signature()) signature->PopulateFieldInfo(*info);
    // This list keeps alive the field that the request points to, so the two lists must be filled
    // and cleared together.
    FEmbeddedFields.push_back(field);
    FEmbeddedSignatures.push_back(std::move(info));
  }
}

void TdxPDFSignatureOptions::CheckCanSave() const {
  if (!Enabled) return;
  if (FSignature.ContactInfo.empty() || FSignature.Location.empty() || FSignature.Reason.empty() ||
      !FSignature.Certificate())
    TdxPDFUtils::RaiseException(kIncomplete);
  if (TdxX509SHA1Signer().MaxMessageLength(FSignature.Certificate()) <= 0)
    TdxPDFUtils::RaiseException(kNoSignatureOption);
  // Only a visible signature uses the requested page. An invisible one goes on page 0, which
  // CreateSignature checks itself.
  if (FSignature.Appearance().Image) CheckPageIndex(FSignature.Appearance().Bounds.FPageIndex);
}

void TdxPDFSignatureOptions::CheckPageIndex(int pageIndex) const {
  // With 3 pages, indexes 0 to 2 pass and the message names 2 as the last. Without a document the
  // count is 0 and each index is refused.
  const int count = FDocument ? FDocument->PageCount() : 0;
  if (pageIndex < 0 || pageIndex >= count)
    TdxPDFUtils::RaiseException("The page index should be in the range from 0 to " +
                                std::to_string(count - 1) + ".");
}

// Works in two stages: first the objects are built and given repository slots, with form and page
// untouched; then, once FCreated holds what undoing needs, the form and page are changed inside
// the try block.
void TdxPDFSignatureOptions::CreateSignature() {
  FCreated.reset();
  if (!Enabled) return;
  CheckCanSave();
  TdxPDFDocumentRepository* repository = FDocument->Repository();
  TdxPDFCatalog* catalog = FDocument->Catalog();
  TdxPDFPageList* pages = catalog->Pages();
  const TdxPDFSignatureFieldAppearanceInfo& appearance = FSignature.Appearance();
  const bool visible = appearance.Image != nullptr;
  const int pageIndex = visible ? appearance.Bounds.FPageIndex : 0;
  // For an invisible signature this is the check that the document has a page at all.
  CheckPageIndex(pageIndex);
  TdxPDFPage* page = pages->GetPage(pageIndex);

  auto created = std::make_unique<TCreatedField>();
  created->Signature = TdxPDFObject::CreateEx<TdxPDFSignature>(repository, FSignature);
  // The time is set before its text is taken, so the field's /M matches the time in the signature.
  created->Signature->UpdateSignTime();
  const std::string signTime = created->Signature->SignTime().ToPDFText();

  // The field and its widget in one dictionary: an invisible widget has an empty rectangle.
  RefPtr<TdxPDFDictionary> field(repository->CreateReaderDictionary());
  field->Add("Type", MakeRef<TdxPDFName>("Annot"));
  field->Add("Subtype", MakeRef<TdxPDFName>("Widget"));
  field->Add("FT", MakeRef<TdxPDFName>("Sig"));
  // A fresh GUID keeps the name from clashing with fields already in the form.
  field->Add("T", MakeRef<TdxPDFString>(TdxPDFUtils::GenerateGUID()));
  field->Add("F", kSignatureWidgetFlags);
  if (visible) {
    // The request's rectangle is measured from the page's top.
    const TdxRectF bounds = page->Bounds();
    // PDF measures upwards, so distances from the top are subtracted from the page's upper edge.
    // With Left 0 and Top 792, a request of left 100, top 50, right 200, bottom 90 gives 100, 702,
    // 200, 742. The min and max accept corners in either order.
    const TdxRectF& r = appearance.Bounds.FRect;
    const TdxPDFRectangle rect = TdxPDFRectangle::Create(
        bounds.Left + std::min(r.Left, r.Right), bounds.Top - std::max(r.Top, r.Bottom),
        bounds.Left + std::max(r.Left, r.Right), bounds.Top - std::min(r.Top, r.Bottom));
    field->Add("Rect", NumberArray({rect.FLeft, rect.FBottom, rect.FRight, rect.FTop}));
    created->Signature->SetAppearance(std::make_unique<TdxPDFImageSignatureAppearance>(
        pageIndex, rect, appearance.Image, appearance.FitMode));
  } else {
    field->Add("Rect", NumberArray({0, 0, 0, 0}));
  }
  // A reference needs an object number, so /P is left out for a page without a valid positive one.
  if (TdxPDFUtils::IsIntegerValid(page->Number()) && page->Number() > 0)
    field->Add("P", MakeRef<TdxPDFReference>(page->Number(), 0));
  field->Add("M", MakeRef<TdxPDFString>(signTime));
  if (appearance.RotationAngle != ra0) {
    RefPtr<TdxPDFDictionary> characteristics = MakeRef<TdxPDFDictionary>();
    characteristics->Add("R", Degrees(appearance.RotationAngle));
    field->Add("MK", characteristics);
  }
  // The signature needs its slot before the field can refer to it in /V. The slot holds the model
  // object itself, which the field's ReadSignature looks for before it parses a dictionary.
  const int32_t signatureNumber = repository->AddSlot(created->Signature.get());
  field->Add("V", MakeRef<TdxPDFReference>(signatureNumber, 0));
  const int32_t fieldNumber = repository->AddSlot(field.get());
  created->Field = field;
  created->Page = page;
  // FCreated must be set before the try block, as RemoveCreatedSignature works from it. The local
  // pointer is null from here on.
  FCreated = std::move(created);

  // From here on a failure takes everything out again.
  try {
    if (TdxPDFSignatureCustomAppearance* shown = FCreated->Signature->Appearance())
      FCreated->Added = shown->Apply(*repository, *field, Degrees(appearance.RotationAngle));
    // The old values are taken before AddFields changes them. Without a form both stay null, and
    // undoing removes both keys.
    if (TdxPDFDictionary* form = catalog->AcroForm()) {
      FCreated->OldFields.reset(form->GetValue("Fields"));
      FCreated->OldSigFlags.reset(form->GetValue("SigFlags"));
    }
    FCreated->FormChanged = true;
    catalog->AddFields({fieldNumber});
    // The two flag bits of a signed form: 1 for signatures being present, 2 for later changes
    // having to be appended.
    catalog->AcroForm()->Add("SigFlags", int32_t{3});
    // The page's list is read before its /Annots changes, so the widget goes in once.
    RefPtr<TdxPDFPageData> data = page->GetPageData();
    if (data) data->Annotations();
    if (TdxPDFDictionary* pageDictionary = page->Dictionary()) {
      FCreated->OldAnnots.reset(pageDictionary->GetValue("Annots"));
      FCreated->AnnotsChanged = true;
      // The entries are copied to a new array because OldAnnots still refers to the old one, which
      // must stay unchanged for undoing.
      RefPtr<TdxPDFArray> annots = MakeRef<TdxPDFArray>();
      if (TdxPDFArray* old = pageDictionary->GetArray("Annots"))
        for (const auto& element : old->ElementList()) annots->Add(element);
      annots->Add(MakeRef<TdxPDFReference>(fieldNumber, 0));
      pageDictionary->Add("Annots", annots);
    }
    if (data) data->AddAnnotation(field);
  } catch (...) {
    RemoveCreatedSignature();
    throw;
  }
  Refresh();
}

void TdxPDFSignatureOptions::PatchSignature(TdxPDFDocumentCustomWriter& writer) {
  if (FCreated) FCreated->Signature->Patch(writer);
}

void TdxPDFSignatureOptions::FinishSave(bool succeeded) {
  if (succeeded)
    KeepCreatedSignature();
  else
    RemoveCreatedSignature();
}

TdxPDFSignature* TdxPDFSignatureOptions::CreatedSignature() const {
  // During a signing save this is the signature in progress, afterwards the last one kept. A
  // failed save therefore leaves the one from an earlier successful save.
  return FCreated ? FCreated->Signature.get() : FKept.get();
}

void TdxPDFSignatureOptions::RemoveCreatedSignature() {
  if (!FCreated) return;
  // FCreated is emptied first, so another call returns at once and does not undo twice.
  std::unique_ptr<TCreatedField> created = std::move(FCreated);
  TdxPDFCatalog* catalog = FDocument->Catalog();
  TdxPDFDictionary* form = catalog && created->FormChanged ? catalog->AcroForm() : nullptr;
  if (form) {
    if (created->OldFields)
      form->Add("Fields", created->OldFields);
    else
      form->Remove("Fields");
    if (created->OldSigFlags)
      form->Add("SigFlags", created->OldSigFlags);
    else
      form->Remove("SigFlags");
  }
  if (TdxPDFDictionary* pageDictionary =
          created->AnnotsChanged ? created->Page->Dictionary() : nullptr) {
    if (created->OldAnnots)
      pageDictionary->Add("Annots", created->OldAnnots);
    else
      pageDictionary->Remove("Annots");
  }
  // The page's loaded list is separate from /Annots and needs its own removal; the loop runs until
  // no entry for the field is left.
  if (RefPtr<TdxPDFPageData> data = created->Page->GetPageData())
    while (data->RemoveAnnotation(created->Field.get())) {
    }
  TdxPDFDocumentRepository* repository = FDocument->Repository();
  // The local record still holds references to these objects, so the pointers stay valid while the
  // repository lets go of them.
  repository->RemoveObject(created->Field.get());
  repository->RemoveObject(created->Signature.get());
  for (const auto& object : created->Added) repository->RemoveObject(object.get());
  Refresh();
}

void TdxPDFSignatureOptions::KeepCreatedSignature() {
  // A save that created no signature leaves the one kept earlier in place. The undo record is then
  // dropped, so the field can no longer be taken out through it.
  if (FCreated) FKept = FCreated->Signature;
  FCreated.reset();
  Refresh();
}
