#include "pdf/document/model/catalog.h"

#include <exception>
#include <new>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_limits.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/model/document_information.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/writer/writer_dictionary.h"
#include "pdf/document/writer/writer_helper.h"

namespace {

// Walks the field tree of the form: fields nest through /Kids and inherit /FT.
class TFieldTree {
 public:
  static constexpr int MaxDepth = TdxPDFLimits::MaxFieldDepth;

  explicit TFieldTree(TdxPDFDocumentRepository* repository) : FRepository(repository) {}

  // The field an element of /Fields or /Kids stands for; null when none.
  TdxPDFDictionary* Resolve(TdxPDFBase* element) const {
    if (!element) return nullptr;
    if (element->ObjectType() == otIndirectReference) {
      TdxPDFDictionary* field = nullptr;
      if (FRepository)
        TdxPDFUtils::RunOptional([&] { field = FRepository->GetDictionary(element->Number()); });
      return field;
    }
    if (PDFCast<TdxPDFStream>(element)) return nullptr;
    return PDFCast<TdxPDFDictionary>(element);
  }

  static TdxPDFArray* Kids(TdxPDFDictionary* field) {
    TdxPDFArray* kids = nullptr;
    TdxPDFUtils::RunOptional([&] { kids = field->GetArray("Kids"); });
    return kids;
  }

  static std::string TypeOf(TdxPDFDictionary* field, const std::string& inherited) {
    std::string type = TdxPDFUtils::ConvertToStr(field->GetObject("FT"));
    return type.empty() ? inherited : type;
  }

  // True for a signature field with a value somewhere in the list.
  bool HasSignedField(TdxPDFArray* list, const std::string& inherited, int depth) {
    if (!list || depth > MaxDepth) return false;
    for (const auto& element : list->ElementList()) {
      TdxPDFDictionary* field = Resolve(element.get());
      if (!field || !FVisited.insert(field).second) continue;
      const std::string type = TypeOf(field, inherited);
      TdxPDFBase* value = field->GetValue("V");
      if (type == "Sig" && value && value->ObjectType() != otNull) return true;
      if (HasSignedField(Kids(field), type, depth + 1)) return true;
    }
    return false;
  }

  // The list without its signature fields (and the kids of the others
  // without theirs); what is taken out goes into the sets.
  RefPtr<TdxPDFArray> RemoveSignatureFields(TdxPDFArray* list, const std::string& inherited,
                                            int depth, std::unordered_set<int32_t>& numbers,
                                            std::unordered_set<const TdxPDFBase*>& objects) {
    RefPtr<TdxPDFArray> kept = MakeRef<TdxPDFArray>();
    if (!list) return kept;
    for (const auto& element : list->ElementList()) {
      TdxPDFDictionary* field = depth > MaxDepth ? nullptr : Resolve(element.get());
      if (!field || !FVisited.insert(field).second) {
        kept->Add(element);
        continue;
      }
      const std::string type = TypeOf(field, inherited);
      if (type == "Sig") {
        Collect(element.get(), field, depth, numbers, objects);
        continue;
      }
      if (TdxPDFArray* kids = Kids(field)) {
        RefPtr<TdxPDFArray> keptKids =
            RemoveSignatureFields(kids, type, depth + 1, numbers, objects);
        if (keptKids->Count() != kids->Count()) field->Add("Kids", keptKids);
      }
      kept->Add(element);
    }
    return kept;
  }

 private:
  void Collect(TdxPDFBase* element, TdxPDFDictionary* field, int depth,
               std::unordered_set<int32_t>& numbers,
               std::unordered_set<const TdxPDFBase*>& objects) {
    objects.insert(field);
    if (element->ObjectType() == otIndirectReference) numbers.insert(element->Number());
    if (TdxPDFUtils::IsIntegerValid(field->Number()) && field->Number() > 0)
      numbers.insert(field->Number());
    if (depth > MaxDepth) return;
    if (TdxPDFArray* kids = Kids(field))
      for (const auto& kid : kids->ElementList())
        if (TdxPDFDictionary* widget = Resolve(kid.get()))
          if (FVisited.insert(widget).second)
            Collect(kid.get(), widget, depth + 1, numbers, objects);
  }

  TdxPDFDocumentRepository* FRepository;
  std::unordered_set<const TdxPDFDictionary*> FVisited;
};

}  // namespace

TdxPDFCatalog::~TdxPDFCatalog() {
  if (FPages) FPages->FOnPageDeleting = nullptr;
}

void TdxPDFCatalog::CreateSubObjects() {
  FPages = TdxPDFObject::Create<TdxPDFPageList>(this);
  FPages->FOnPageDeleting = [this](TdxPDFPage* page) { PageDeleting(page); };
  FMetadata = TdxPDFObject::Create<TdxPDFMetadata>(this);
}

void TdxPDFCatalog::DoRead(TdxPDFDictionary* dictionary) {
  FDictionary.reset(dictionary);
  TdxPDFDictionary* pages = dictionary->GetDictionary("Pages");
  if (!pages) TdxPDFUtils::Abort();
  FPages->RunWithoutNotifications([&] {
    FPages->ResetObject();
    FPages->Read(pages);
  });
  // The members below are optional: one that cannot be read is left out
  // rather than making the whole file unopenable.
  if (!TdxPDFUtils::RunOptional([&] {
        FOpenAction.reset(dictionary->GetObject("OpenAction"));
        if (FOpenAction && !PDFCast<TdxPDFArray>(FOpenAction.get()) &&
            !PDFCast<TdxPDFDictionary>(FOpenAction.get()))
          FOpenAction = nullptr;
      }))
    FOpenAction = nullptr;
  FAcroForm.reset(GetOptionalDictionary("AcroForm"));
  if (!TdxPDFUtils::RunOptional([&] {
        TdxPDFStream* metadata = nullptr;
        if (dictionary->TryGetStream("Metadata", metadata)) FMetadata->ReadFromStream(metadata);
      }))
    FMetadata->Clear();
}

TdxPDFDictionary* TdxPDFCatalog::GetOptionalDictionary(std::string_view key) const {
  if (!FDictionary) return nullptr;
  TdxPDFDictionary* result = nullptr;
  TdxPDFUtils::RunOptional([&] { result = FDictionary->GetDictionary(key); });
  return result;
}

bool TdxPDFCatalog::HasFields() const {
  if (!FAcroForm) return false;
  bool result = false;
  TdxPDFUtils::RunOptional([&] {
    TdxPDFArray* fields = FAcroForm->GetArray("Fields");
    result = fields && fields->Count() > 0;
  });
  return result;
}

TdxPDFDictionary* TdxPDFCatalog::Names() const {
  return GetOptionalDictionary("Names");
}

TdxPDFDictionary* TdxPDFCatalog::Outlines() const {
  return GetOptionalDictionary("Outlines");
}

void TdxPDFCatalog::SetRawEntry(std::string_view key, RefPtr<TdxPDFBase> value) {
  if (!FDictionary) {
    TdxPDFDocumentRepository* repository = GetRepository();
    FDictionary = repository ? RefPtr<TdxPDFDictionary>(repository->CreateReaderDictionary())
                             : MakeRef<TdxPDFDictionary>();
    FDictionary->AddName("Type", "Catalog");
  }
  FDictionary->Add(key, std::move(value));
}

bool TdxPDFCatalog::IsEmpty() const {
  return FPages->Count() == 0;
}

bool TdxPDFCatalog::HasSignatures() const {
  if (!FAcroForm) return false;
  bool result = false;
  TdxPDFUtils::RunOptional([&] {
    if (FAcroForm->GetInteger("SigFlags", 0) & 1) {
      result = true;
      return;
    }
    TFieldTree tree(GetRepository());
    result = tree.HasSignedField(FAcroForm->GetArray("Fields"), {}, 0);
  });
  return result;
}

void TdxPDFCatalog::RemoveSignatureFields(std::unordered_set<int32_t>& numbers,
                                          std::unordered_set<const TdxPDFBase*>& objects) {
  if (!FAcroForm) return;
  TdxPDFArray* fields = nullptr;
  TdxPDFUtils::RunOptional([&] { fields = FAcroForm->GetArray("Fields"); });
  TFieldTree tree(GetRepository());
  FAcroForm->Add("Fields", tree.RemoveSignatureFields(fields, {}, 0, numbers, objects));
  FAcroForm->Remove("SigFlags");
  // The permissions a certifying signature granted go with it.
  if (FDictionary) FDictionary->Remove("Perms");
}

std::vector<TdxPDFDictionary*> TdxPDFCatalog::GetFields() const {
  std::vector<TdxPDFDictionary*> result;
  if (!FAcroForm) return result;
  TdxPDFArray* fields = nullptr;
  TdxPDFUtils::RunOptional([&] { fields = FAcroForm->GetArray("Fields"); });
  if (!fields) return result;
  TFieldTree tree(GetRepository());
  for (const auto& element : fields->ElementList())
    if (TdxPDFDictionary* field = tree.Resolve(element.get())) result.push_back(field);
  return result;
}

void TdxPDFCatalog::AddFields(const std::vector<int32_t>& numbers) {
  if (numbers.empty()) return;
  if (!FAcroForm) {
    TdxPDFDocumentRepository* repository = GetRepository();
    FAcroForm = repository ? RefPtr<TdxPDFDictionary>(repository->CreateReaderDictionary())
                           : MakeRef<TdxPDFDictionary>();
  }
  RefPtr<TdxPDFArray> fields = MakeRef<TdxPDFArray>();
  TdxPDFUtils::RunOptional([&] {
    if (TdxPDFArray* old = FAcroForm->GetArray("Fields"))
      for (const auto& element : old->ElementList()) fields->Add(element);
  });
  for (int32_t number : numbers) fields->Add(MakeRef<TdxPDFReference>(number, 0));
  FAcroForm->Add("Fields", fields);
  NotifyInteractiveLayerChanged();
}

void TdxPDFCatalog::PageDeleting(TdxPDFPage* page) {
  // An open destination on the deleted page goes to no page.
  auto* destination = PDFCast<TdxPDFArray>(FOpenAction.get());
  if (!destination || destination->Count() == 0) return;
  TdxPDFBase* target = destination->GetElement(0);
  if (target->ObjectType() != otIndirectReference || target->Number() != page->Number()) return;
  RefPtr<TdxPDFArray> copy = MakeRef<TdxPDFArray>();
  for (const auto& element : destination->ElementList()) copy->Add(element);
  copy->SetElement(0, nullptr);
  FOpenAction = copy;
}

void TdxPDFCatalog::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  TdxPDFObject::Write(helper, dictionary);
  dictionary.AddReference("Pages", static_cast<TdxPDFObject*>(FPages.get()));
  dictionary.AddReference("Outlines", static_cast<TdxPDFBase*>(Outlines()));
  dictionary.AddReference("Metadata", static_cast<TdxPDFObject*>(FMetadata.get()));
  if (TdxPDFDictionary* names = Names()) dictionary.Add("Names", names);
  if (PDFCast<TdxPDFDictionary>(FOpenAction.get()))
    dictionary.AddReference("OpenAction", FOpenAction.get());
  else if (FOpenAction)
    dictionary.Add("OpenAction", FOpenAction);
  if (HasFields()) dictionary.AddReference("AcroForm", static_cast<TdxPDFBase*>(FAcroForm.get()));
  // Entries no model reads yet (page labels, optional content, the structure
  // tree, viewer preferences ...) go as they were read: a save keeps them.
  if (FDictionary) {
    static const char* const kModelled[] = {"Type",  "Pages",      "Outlines", "Metadata",
                                            "Names", "OpenAction", "AcroForm"};
    for (const auto& [key, value] : FDictionary->Entries()) {
      bool modelled = false;
      for (const char* name : kModelled) modelled = modelled || key == name;
      if (!modelled && !dictionary.Contains(key)) dictionary.Add(key, value);
    }
  }
}
