#include "pdf/interactive/form_data/fdf_reader.h"

#include <string>

#include "pdf/base/containers/custom_repository.h"
#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/parser/structure_parser.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/interactive/form_data/form_data.h"
#include "pdf/interactive/form_data/form_data_reader.h"
#include "pdf/interactive/interactive_limits.h"
#include "platform/stream.h"
#include "platform/text_encoding.h"

namespace {

// The object parser with the steps of the FDF scan: object headers, the
// "trailer" keyword, and stepping over what is no object.
class TdxFDFParser : public TdxPDFStructureParser {
 public:
  TdxFDFParser(TdxPDFCustomRepository* repository, std::shared_ptr<const TBytes> data)
      : TdxPDFStructureParser(repository) {
    SetData(std::move(data));
  }

  // Past the first line, whatever it holds.
  void SkipHeaderLine() {
    while (HasCurrent() && FCurrent != 13 && FCurrent != 10) MoveForward();
    if (HasCurrent() && FCurrent == 13) MoveForward();
    if (HasCurrent() && FCurrent == 10) MoveForward();
  }

  // The keyword stands at the position as a whole token; the position moves
  // past it only when it does.
  bool ReadWholeKeyword(const TdxPDFTokenDescription& token) {
    const int64_t start = FCurrentPosition;
    if (!ReadKeyword(token)) return false;
    if (HasCurrent() && IsRegularCharacter()) {
      SetCurrentPosition(start);
      return false;
    }
    return true;
  }

  // "N G obj" at the position: true with the position after "obj"; else the
  // position is unchanged.
  bool ReadObjectHeader(int32_t& number) {
    const int64_t start = FCurrentPosition;
    int64_t values[2] = {0, 0};
    for (int64_t& value : values) {
      if (!HasCurrent() || !IsDigit(FCurrent)) return Fail(start);
      while (HasCurrent() && IsDigit(FCurrent)) {
        value = value * 10 + (FCurrent - '0');
        if (value > INT32_MAX) return Fail(start);
        MoveForward();
      }
      if (!HasCurrent() || !IsWhiteSpace(FCurrent)) return Fail(start);
      SkipSpaces(true);
    }
    if (!ReadWholeKeyword(FObjToken)) return Fail(start);
    number = static_cast<int32_t>(values[0]);
    return true;
  }

  RefPtr<TdxPDFBase> ReadNextObject() { return DoReadObject(false); }

  // Steps over the token at the position: its regular bytes, at least one byte.
  void SkipToken() {
    const int64_t start = FCurrentPosition;
    while (HasCurrent() && IsRegularCharacter()) MoveForward();
    if (FCurrentPosition == start) MoveForward();
  }

  TdxPDFTokenDescription FObjToken{"obj"};
  TdxPDFTokenDescription FEndObjToken{"endobj"};
  TdxPDFTokenDescription FTrailerToken{"trailer"};

 private:
  bool Fail(int64_t start) {
    SetCurrentPosition(start);
    return false;
  }
};

// A string's value as a PDF text string; a name's as UTF-8 (Windows-1252 when it is none).
bool TryGetText(TdxPDFBase* object, std::string& text) {
  if (auto* name = PDFCast<TdxPDFName>(object)) {
    const std::string& bytes = name->Value();
    text = TextEncoding::IsValidUtf8(bytes) ? bytes : TextEncoding::DecodeWindows1252(bytes);
    return true;
  }
  if (auto* string = PDFCast<TdxPDFString>(object)) {
    if (object->ObjectType() != otString) return false;
    text = string->Text();
    return true;
  }
  return false;
}

}  // namespace

TdxFDFDocumentReader::TdxFDFDocumentReader(TBytes data)
    : FData(std::make_shared<const TBytes>(std::move(data))),
      FRepository(MakeRef<TdxPDFCustomRepository>()) {}

TdxFDFDocumentReader::~TdxFDFDocumentReader() = default;

void TdxFDFDocumentReader::Read(TdxPDFFormData& root) {
  auto parser = MakeRef<TdxFDFParser>(FRepository.get(), FData);
  parser->SkipHeaderLine();
  // The objects up to the trailer. Each step reads an object or steps over a
  // token, and every step moves the position on.
  bool trailerFound = false;
  while (parser->SkipSpaces(true)) {
    const int64_t start = parser->CurrentPosition();
    if (parser->ReadWholeKeyword(parser->FTrailerToken)) {
      trailerFound = true;
      break;
    }
    int32_t number = 0;
    if (parser->ReadObjectHeader(number)) {
      RefPtr<TdxPDFBase> object = parser->ReadNextObject();
      if (object) FRepository->Add(number, object.get(), true);
      if (parser->SkipSpaces(true)) parser->ReadWholeKeyword(parser->FEndObjToken);
    } else if (!parser->ReadNextObject()) {
      parser->SkipToken();
    }
    if (parser->CurrentPosition() <= start) parser->SetCurrentPosition(start + 1);
  }
  if (!trailerFound || !parser->SkipSpaces(true)) TdxPDFUtils::Abort();
  RefPtr<TdxPDFBase> trailerObject = parser->ReadNextObject();
  auto* trailer = PDFCast<TdxPDFDictionary>(trailerObject.get());
  auto* rootReference = trailer ? PDFCast<TdxPDFReference>(trailer->GetValue("Root")) : nullptr;
  if (!rootReference) TdxPDFUtils::Abort();
  auto* catalog = FRepository->GetDictionary(rootReference->Number());
  TdxPDFDictionary* fdf = catalog ? PDFCast<TdxPDFDictionary>(catalog->GetValue("FDF")) : nullptr;
  TdxPDFArray* fields = fdf ? PDFCast<TdxPDFArray>(fdf->GetValue("Fields")) : nullptr;
  if (!fields) TdxPDFUtils::Abort();
  for (const RefPtr<TdxPDFBase>& element : fields->ElementList())
    if (auto* field = PDFCast<TdxPDFDictionary>(element.get())) ReadField(root, *field, nullptr, 0);
}

void TdxFDFDocumentReader::ReadField(TdxPDFFormData& root, TdxPDFDictionary& field,
                                     const std::string* parentName, int depth) {
  if (depth >= TdxPDFInteractiveLimits::MaxFormDataDepth) TdxPDFUtils::Abort();
  std::string name;
  TryGetText(field.GetValue("T"), name);
  const std::string fullName = parentName ? *parentName + "." + name : name;
  TdxPDFBase* value = field.GetValue("V");
  std::string text;
  if (auto* values = PDFCast<TdxPDFArray>(value)) {
    // Decoded like a single value, so UTF-16 options of a multi-select list read right.
    TdxPDFFormData* node = root.GetItem(fullName);
    std::vector<std::string> list;
    for (const RefPtr<TdxPDFBase>& element : values->ElementList())
      if (TryGetText(element.get(), text)) list.push_back(text);
    node->ValueHolder().SetValues(std::move(list));
  } else if (TryGetText(value, text)) {
    root.GetItem(fullName)->SetValue(text);
  } else if (auto* kids = PDFCast<TdxPDFArray>(field.GetValue("Kids"))) {
    for (const RefPtr<TdxPDFBase>& element : kids->ElementList())
      if (auto* kid = PDFCast<TdxPDFDictionary>(element.get()))
        ReadField(root, *kid, &fullName, depth + 1);
  }
}

void TdxPDFFormDataReader::ReadFDF(TStream& stream) {
  // The whole stream, from its beginning.
  stream.SetPosition(0);
  TdxFDFDocumentReader(ReadData(stream)).Read(FRoot);
}
