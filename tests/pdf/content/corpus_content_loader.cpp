/*
 * Opens a PDF file, trying a fixed list of passwords, and gathers the decoded content streams
 * found in it together with their resources. The constructor does the loading and keeps the
 * outcome in FLoaded instead of throwing on a standard exception. Contents then takes the pages in
 * order, followed by the form and tiling pattern streams met in a walk over the repository's
 * objects.
 */
#include "tests/pdf/content/corpus_content_loader.h"

#include <algorithm>
#include <memory>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/document_loader.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/repository/repository_objects.h"

namespace {

// Streams larger than this are not decoded by the test.
constexpr size_t kMaxStreamSize = size_t(16) << 20;

// The value is resolved first, so a name stored behind an indirect reference compares like one
// written directly.
std::string NameOf(TdxPDFDocumentRepository* repository, TdxPDFDictionary* dictionary,
                   std::string_view key) {
  return TdxPDFUtils::ConvertToStr(
      TdxPDFRepositoryObjects::Resolve(repository, dictionary->GetValue(key)));
}

}  // namespace

TCorpusContentLoader::TCorpusContentLoader(const std::string& path)
    : FDocument(std::make_unique<TdxPDFDocument>()) {
  // The passwords the suites use.
  static const char* const kPasswords[] = {"user", "owner",  "u",          "z",    "asdfqwer",
                                           "view", "master", "attachment", "wwwww"};
  size_t attempt = 0;
  FDocument->SetPasswordAttemptsLimit(0);
  // Each request gets the next password, and false after the ninth ends the tries. The handler
  // holds attempt by reference, a local of this constructor, so it is cleared below, after success
  // and failure alike, before that local goes away.
  FDocument->OnGetPassword = [&](TdxPDFCustomEncryptionAlgorithm*, std::string& text) {
    if (attempt >= std::size(kPasswords)) return false;
    text = kPasswords[attempt++];
    return true;
  };
  try {
    FDocument->LoadFromFile(path);
    FLoaded = true;
  } catch (const std::exception&) {
    FLoaded = false;
  }
  FDocument->OnGetPassword = nullptr;
}

TCorpusContentLoader::~TCorpusContentLoader() {
  // Runs before the members are destroyed, so the repository still exists here. It also runs after
  // a failed load, as FDocument is kept then too.
  TdxPDFRepositoryObjects::ReleaseResolvedObjects(FDocument->Repository());
}

std::vector<TCorpusContentLoader::TContent> TCorpusContentLoader::Contents() {
  std::vector<TContent> contents;
  if (!FLoaded) return contents;
  TdxPDFDocumentRepository* repository = FDocument->Repository();
  TdxPDFPageList* pages = FDocument->Pages().GetPageList();
  for (int i = 0; pages && i < pages->Count(); ++i) {
    TdxPDFPage* page = pages->GetPage(i);
    RefPtr<TdxPDFPageData> data = page ? page->GetPageData() : nullptr;
    if (!data) continue;
    TContent content;
    content.Kind = "page";
    content.Number = page->Number();
    content.Data = data->CommandsData();
    content.Bounds = page->Bounds();
    content.Resources =
        TdxPDFRepositoryObjects::CreateResources(repository, page->GetResourcesOwner());
    contents.push_back(std::move(content));
  }
  // Only numbers are gathered during the walk; the streams are fetched again by number and decoded
  // once it is over.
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
    // The size compared is that of Data(), before UncompressedData is called. The limit is 16 *
    // 1,048,576 = 16,777,216 bytes, and a stream of exactly that size is still taken.
    if (!stream || stream->Data().size() > kMaxStreamSize) continue;
    TdxPDFDictionary* dictionary = stream->Dictionary();
    dictionary->SetNumber(number);
    TContent content;
    // Form is tested first, so a stream that meets both conditions of the walk is reported once,
    // as a form.
    content.Kind = NameOf(repository, dictionary, "Subtype") == "Form" ? "form" : "pattern";
    content.Number = number;
    content.Data = stream->UncompressedData();
    content.Resources = TdxPDFRepositoryObjects::CreateResources(repository, dictionary);
    contents.push_back(std::move(content));
  }
  return contents;
}
