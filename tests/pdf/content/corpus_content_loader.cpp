#include "tests/pdf/content/corpus_content_loader.h"

#include <algorithm>
#include <memory>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/document_loader.h"
#include "pdf/document/repository_objects.h"
#include "platform/stream.h"

namespace {

// Streams larger than this are not decoded by the test.
constexpr size_t kMaxStreamSize = size_t(16) << 20;
// Page trees deeper than this are only ever broken.
constexpr int kMaxPageTreeDepth = 64;

std::string NameOf(TdxPDFDocumentRepository* repository, TdxPDFDictionary* dictionary,
                   std::string_view key) {
  return TdxPDFUtils::ConvertToStr(
      TdxPDFRepositoryObjects::Resolve(repository, dictionary->GetValue(key)));
}

}  // namespace

TCorpusContentLoader::TCorpusContentLoader(const std::string& path)
    : FRepository(
          MakeRef<TdxPDFDocumentRepository>(std::make_unique<TMemoryStream>(ReadFileBytes(path)))) {
  // The passwords the suites use.
  static const char* const kPasswords[] = {"user", "owner",  "u",          "z",    "asdfqwer",
                                           "view", "master", "attachment", "wwwww"};
  size_t attempt = 0;
  TdxGetPasswordEvent onGetPassword = [&](TdxPDFCustomEncryptionAlgorithm*, std::string& text) {
    if (attempt >= std::size(kPasswords)) return false;
    text = kPasswords[attempt++];
    return true;
  };
  try {
    FRootNumber = LoadDocumentStructure(*FRepository, 0, onGetPassword).RootObjectNumber;
    FLoaded = true;
  } catch (const std::exception&) {
    FLoaded = false;
  }
}

TCorpusContentLoader::~TCorpusContentLoader() {
  TdxPDFRepositoryObjects::ReleaseResolvedObjects(FRepository.get());
  FRepository->Clear();
}

TBytes TCorpusContentLoader::Decode(TdxPDFBase* object) {
  auto* stream = PDFCast<TdxPDFStream>(TdxPDFRepositoryObjects::Resolve(FRepository.get(), object));
  if (!stream || stream->Data().size() > kMaxStreamSize) return {};
  return stream->UncompressedData();
}

void TCorpusContentLoader::AddPages(TdxPDFDictionary* node, TdxPDFDictionary* resourcesOwner,
                                    int level, std::vector<TContent>& contents) {
  TdxPDFDocumentRepository* repository = FRepository.get();
  if (!node || level > kMaxPageTreeDepth ||
      std::find(FVisited.begin(), FVisited.end(), node) != FVisited.end())
    return;
  FVisited.push_back(node);
  if (node->Contains("Resources")) resourcesOwner = node;
  auto* kids =
      PDFCast<TdxPDFArray>(TdxPDFRepositoryObjects::Resolve(repository, node->GetValue("Kids")));
  if (kids && NameOf(repository, node, "Type") != "Page") {
    for (const auto& kid : kids->ElementList())
      AddPages(TdxPDFRepositoryObjects::ResolveDictionary(repository, kid.get()), resourcesOwner,
               level + 1, contents);
    return;
  }
  TContent content;
  content.Kind = "page";
  content.Number = node->Number();
  TdxPDFBase* value = TdxPDFRepositoryObjects::Resolve(repository, node->GetValue("Contents"));
  if (auto* parts = PDFCast<TdxPDFArray>(value)) {
    // The parts of a page's content are one stream.
    for (const auto& part : parts->ElementList()) {
      TBytes bytes = Decode(part.get());
      content.Data.insert(content.Data.end(), bytes.begin(), bytes.end());
      content.Data.push_back('\n');
    }
  } else {
    content.Data = Decode(value);
  }
  content.Resources = TdxPDFRepositoryObjects::CreateResources(repository, resourcesOwner);
  contents.push_back(std::move(content));
}

std::vector<TCorpusContentLoader::TContent> TCorpusContentLoader::Contents() {
  std::vector<TContent> contents;
  if (!FLoaded) return contents;
  TdxPDFDocumentRepository* repository = FRepository.get();
  if (TdxPDFDictionary* root = repository->GetDictionary(FRootNumber)) {
    try {
      AddPages(TdxPDFRepositoryObjects::ResolveDictionary(repository, root->GetValue("Pages")),
               nullptr, 0, contents);
    } catch (const std::exception&) {
      // A page tree that cannot be read gives the pages found so far.
    }
  }
  std::vector<int32_t> numbers;
  ReadEveryObject(*repository, int64_t(64) << 20, [&](int32_t number, TdxPDFBase* object) {
    auto* stream = PDFCast<TdxPDFStream>(object);
    if (!stream || !stream->Dictionary()) return;
    if (NameOf(repository, stream->Dictionary(), "Subtype") == "Form" ||
        stream->Dictionary()->GetInteger("PatternType", 0) == 1)
      numbers.push_back(number);
  });
  for (int32_t number : numbers) {
    auto* stream = PDFCast<TdxPDFStream>(repository->GetObject(number));
    if (!stream) continue;
    TdxPDFDictionary* dictionary = stream->Dictionary();
    dictionary->SetNumber(number);
    TContent content;
    content.Kind = NameOf(repository, dictionary, "Subtype") == "Form" ? "form" : "pattern";
    content.Number = number;
    content.Data = Decode(stream);
    content.Resources = TdxPDFRepositoryObjects::CreateResources(repository, dictionary);
    contents.push_back(std::move(content));
  }
  return contents;
}
