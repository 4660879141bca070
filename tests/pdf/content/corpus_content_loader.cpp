#include "tests/pdf/content/corpus_content_loader.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/parser/structure_parser.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/repository_objects.h"

namespace {

// Streams larger than this are not decoded by the test.
constexpr size_t kMaxStreamSize = size_t(16) << 20;

class TObjectReader : public TdxPDFStructureParser {
 public:
  using TdxPDFStructureParser::TdxPDFStructureParser;
  RefPtr<TdxPDFBase> ReadAt(int64_t position) {
    SetCurrentPosition(position);
    return DoReadObject(false);
  }
  int64_t Integer() {
    SkipSpacesAndComments();
    return ReadInteger();
  }
};

bool IsSpace(uint8_t c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

std::string NameOf(TdxPDFDocumentRepository* repository, TdxPDFDictionary* dictionary,
                   std::string_view key) {
  return TdxPDFUtils::ConvertToStr(TdxPDFRepositoryObjects::Resolve(repository, dictionary->GetValue(key)));
}

}  // namespace

TCorpusContentLoader::TCorpusContentLoader(const std::string& path)
    : FRepository(MakeRef<TdxPDFDocumentRepository>()) {
  std::ifstream file(path, std::ios::binary);
  TBytes data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ReadObjects(data);
  for (int32_t number : std::vector<int32_t>(FNumbers)) ReadObjectStream(number);
}

TCorpusContentLoader::~TCorpusContentLoader() {
  TdxPDFRepositoryObjects::ReleaseResolvedObjects(FRepository.get());
}

void TCorpusContentLoader::ReadObjects(const TBytes& data) {
  auto reader = MakeRef<TObjectReader>(FRepository.get());
  reader->SetData(data);
  int64_t size = static_cast<int64_t>(data.size());
  for (int64_t i = 1; i + 3 <= size; ++i) {
    if (data[i] != 'o' || data[i + 1] != 'b' || data[i + 2] != 'j') continue;
    if (i + 3 < size && !IsSpace(data[i + 3]) && data[i + 3] != '<' && data[i + 3] != '[') continue;
    // Back over " G " and " N".
    int64_t p = i - 1;
    if (!IsSpace(data[p])) continue;
    while (p > 0 && IsSpace(data[p])) --p;
    int64_t generationEnd = p;
    while (p > 0 && IsDigit(data[p])) --p;
    if (p == generationEnd || !IsSpace(data[p])) continue;
    while (p > 0 && IsSpace(data[p])) --p;
    int64_t numberEnd = p;
    while (p > 0 && IsDigit(data[p])) --p;
    if (p == numberEnd || numberEnd - p > 9) continue;
    int64_t start = IsDigit(data[p]) ? p : p + 1;
    int32_t number = std::stoi(std::string(data.begin() + start, data.begin() + numberEnd + 1));
    RefPtr<TdxPDFBase> object;
    try {
      object = reader->ReadAt(i + 3);
    } catch (...) {
      continue;
    }
    if (!object) continue;
    object->SetNumber(number);
    if (auto* stream = PDFCast<TdxPDFStream>(object.get())) stream->Dictionary()->SetNumber(number);
    if (!FRepository->References().ContainsKey(number)) FNumbers.push_back(number);
    FRepository->Add(number, object.get(), true);
  }
}

TBytes TCorpusContentLoader::Decode(TdxPDFBase* object) {
  auto* stream = PDFCast<TdxPDFStream>(TdxPDFRepositoryObjects::Resolve(FRepository.get(), object));
  if (!stream || stream->Data().size() > kMaxStreamSize) return {};
  return stream->UncompressedData();
}

void TCorpusContentLoader::ReadObjectStream(int32_t number) {
  auto* stream = PDFCast<TdxPDFStream>(FRepository->GetObject(number));
  if (!stream || NameOf(FRepository.get(), stream->Dictionary(), "Type") != "ObjStm") return;
  int64_t count = stream->Dictionary()->GetInteger("N", 0);
  int64_t first = stream->Dictionary()->GetInteger("First", 0);
  TBytes data = Decode(stream);
  if (count <= 0 || count > 100000 || first < 0 || data.empty()) return;
  auto reader = MakeRef<TObjectReader>(FRepository.get());
  reader->SetData(data);
  std::vector<std::pair<int64_t, int64_t>> entries;
  for (int64_t i = 0; i < count; ++i) {
    int64_t objectNumber = reader->Integer();
    int64_t offset = reader->Integer();
    if (!TdxPDFUtils::IsIntegerValid(objectNumber) || !TdxPDFUtils::IsIntegerValid(offset)) break;
    entries.emplace_back(objectNumber, offset);
  }
  for (auto [objectNumber, offset] : entries) {
    if (objectNumber <= 0 || objectNumber > INT32_MAX || FRepository->References().ContainsKey(static_cast<int32_t>(objectNumber)))
      continue;
    RefPtr<TdxPDFBase> object;
    try {
      object = reader->ReadAt(first + offset);
    } catch (...) {
      continue;
    }
    if (!object) continue;
    object->SetNumber(static_cast<int32_t>(objectNumber));
    FNumbers.push_back(static_cast<int32_t>(objectNumber));
    FRepository->Add(static_cast<int32_t>(objectNumber), object.get(), true);
  }
}

std::vector<TCorpusContentLoader::TContent> TCorpusContentLoader::Contents() {
  TdxPDFDocumentRepository* repository = FRepository.get();
  std::vector<TContent> contents;
  for (int32_t number : FNumbers) {
    TdxPDFBase* object = repository->GetObject(number);
    auto* stream = PDFCast<TdxPDFStream>(object);
    TdxPDFDictionary* dictionary = stream ? stream->Dictionary() : PDFCast<TdxPDFDictionary>(object);
    if (!dictionary) continue;
    TContent content;
    content.Number = number;
    if (!stream && NameOf(repository, dictionary, "Type") == "Page") {
      content.Kind = "page";
      TdxPDFBase* value = TdxPDFRepositoryObjects::Resolve(repository, dictionary->GetValue("Contents"));
      if (auto* parts = PDFCast<TdxPDFArray>(value)) {
        for (const auto& part : parts->ElementList()) {
          TBytes bytes = Decode(part.get());
          content.Data.insert(content.Data.end(), bytes.begin(), bytes.end());
          content.Data.push_back('\n');
        }
      } else {
        content.Data = Decode(value);
      }
      // The page's resources, else the nearest ancestor's.
      TdxPDFDictionary* owner = dictionary;
      for (int level = 0; owner && !owner->Contains("Resources") && level < 32; ++level)
        owner = TdxPDFRepositoryObjects::ResolveDictionary(repository, owner->GetValue("Parent"));
      content.Resources = TdxPDFRepositoryObjects::CreateResources(repository, owner);
    } else if (stream && NameOf(repository, dictionary, "Subtype") == "Form") {
      content.Kind = "form";
      content.Data = Decode(stream);
      content.Resources = TdxPDFRepositoryObjects::CreateResources(repository, dictionary);
    } else if (stream && dictionary->GetInteger("PatternType", 0) == 1) {
      content.Kind = "pattern";
      content.Data = Decode(stream);
      content.Resources = TdxPDFRepositoryObjects::CreateResources(repository, dictionary);
    } else {
      continue;
    }
    contents.push_back(std::move(content));
  }
  return contents;
}
