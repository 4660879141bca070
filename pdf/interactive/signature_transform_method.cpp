/*
 * Fills the signature transform methods from their parameter dictionaries and registers their
 * classes. The usage-rights reader does the most: it collects the texts of an array with NamesOf,
 * then maps them to a permission set with PermissionsOf or tests them with IsSingle. The mapping
 * tables stand beside their use, each with the fallback for texts it does not list.
 */
#include "pdf/interactive/signature_transform_method.h"

#include <array>
#include <mutex>
#include <utility>
#include <vector>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/object_factory.h"

namespace {

// The texts of the array's names and strings; other elements are skipped.
std::vector<std::string> NamesOf(TdxPDFDictionary* dictionary, std::string_view key) {
  // A missing array and an empty one both give an empty list, so callers cannot tell them apart.
  std::vector<std::string> names;
  TdxPDFArray* array = dictionary->GetArray(key);
  if (!array) return names;
  for (const auto& element : array->ElementList())
    if (element->ObjectType() == otName || element->ObjectType() == otString)
      names.push_back(TdxPDFUtils::ConvertToStr(element.get()));
  return names;
}

// The member named by each text; any other text sets the fallback member.
template <class T, size_t N>
std::set<T> PermissionsOf(const std::vector<std::string>& names,
                          const std::array<std::pair<const char*, T>, N>& table, T fallback) {
  // No names give an empty set, not the fallback. With the annotation table, Create, Create and
  // Foo give apCreate and apSummaryView: the set drops the repeat and Foo takes the fallback.
  std::set<T> result;
  for (const std::string& name : names) {
    T permission = fallback;
    for (const auto& [text, member] : table)
      if (name == text) permission = member;
    result.insert(permission);
  }
  return result;
}

// The right is granted only when the text stands alone: FullSave passes, FullSave followed by
// another name does not.
bool IsSingle(const std::vector<std::string>& names, const char* text) {
  return names.size() == 1 && names[0] == text;
}

}  // namespace

void TdxPDFDocumentMDPSignatureTransformMethod::DoRead(TdxPDFDictionary* dictionary) {
  // A missing /P is read as 2 and takes the default branch, together with values such as 0 or 7.
  switch (dictionary->GetInteger("P", 2)) {
    case 1:
      FPermission = dapNoChanges;
      break;
    case 3:
      FPermission = dapAnnotationsFormFillingAndSignatures;
      break;
    default:
      FPermission = dapFormFillingAndSignatures;
      break;
  }
}

void TdxPDFFieldMDPSignatureTransformMethod::DoRead(TdxPDFDictionary* dictionary) {
  // The lock's entries stand directly in the parameter dictionary, so that same dictionary is
  // handed to the lock's parser.
  FLock = TdxPDFSignatureFieldLock::Parse(GetRepository(), dictionary);
}

void TdxPDFUsageRightsSignatureTransformMethod::DoRead(TdxPDFDictionary* dictionary) {
  // Every field is assigned in this method, so a second read leaves nothing over from the first.
  FAllowFullSave = IsSingle(NamesOf(dictionary, "Document"), "FullSave");
  FAllowModifySignature = IsSingle(NamesOf(dictionary, "Signature"), "Modify");
  FMessageText = dictionary->GetTextString("Msg");
  // Here /P is a boolean, unlike the number of the same key in DocMDP.
  FRestrictOtherPermissions = dictionary->GetBoolean("P", false);
  static constexpr std::array<std::pair<const char*, TdxPDFAnnotationPermission>, 7> kAnnots = {{
      {"Create", apCreate},
      {"Delete", apDelete},
      {"Modify", apModify},
      {"Copy", apCopy},
      {"Import", apImport},
      {"Export", apExport},
      {"Online", apOnline},
  }};
  FAnnotationUsagePermissions =
      PermissionsOf(NamesOf(dictionary, "Annots"), kAnnots, apSummaryView);
  static constexpr std::array<std::pair<const char*, TdxPDFInteractiveFormFieldPermission>, 8>
      kForm = {{
          {"Add", ifpAdd},
          {"Delete", ifpDelete},
          {"FillIn", ifpFillIn},
          {"Import", ifpImport},
          {"Export", ifpExport},
          {"SubmitStandalone", ifpSubmitStandalone},
          {"SpawnTemplate", ifpSpawnTemplate},
          {"BarcodePlaintext", ifpBarcodePlainText},
      }};
  FInteractiveFormFieldUsagePermissions =
      PermissionsOf(NamesOf(dictionary, "Form"), kForm, ifpOnline);
  static constexpr std::array<std::pair<const char*, TdxPDFEmbeddedFilePermission>, 3> kFiles = {{
      {"Create", fupCreate},
      {"Delete", fupDelete},
      {"Modify", fupModify},
  }};
  FEmbeddedFileUsagePermissions = PermissionsOf(NamesOf(dictionary, "EF"), kFiles, fupImport);
}

void RegisterSignatureModelClasses() {
  // Each signature reference that names a method may call this, so the flag lets the first call
  // register and makes calls from other threads wait until it is done.
  static std::once_flag once;
  std::call_once(once, [] {
    TdxPDFObjectFactory& factory = TdxPDFObjectFactory::Instance();
    factory.RegisterClass(PDFObjectClassOf<TdxPDFDocumentMDPSignatureTransformMethod>());
    factory.RegisterClass(PDFObjectClassOf<TdxPDFFieldMDPSignatureTransformMethod>());
    factory.RegisterClass(PDFObjectClassOf<TdxPDFUsageRightsSignatureTransformMethod>());
  });
}
