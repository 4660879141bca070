// The object parser on arbitrary bytes: every object is read one after
// another, references are looked up in a repository whose objects are the
// input's pieces between "endobj" (so /Length cycles occur), and each object is
// written and read back, which must be stable after the first round; the
// typed getters run on every dictionary.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pdf/base/containers/custom_repository.h"
#include "pdf/base/geometry/pdf_quadrilateral.h"
#include "pdf/base/geometry/pdf_rectangle.h"
#include "pdf/base/geometry/pdf_transformation_matrix.h"
#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/parser/structure_parser.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/base/writer/custom_stream.h"
#include "pdf/base/writer/pdf_writer.h"

namespace {

// Makes DoReadObject callable from the fuzz target, which needs to read one object at a time and
// to see the position in between.
class FuzzParser : public TdxPDFStructureParser {
 public:
  using TdxPDFStructureParser::DoReadObject;
  using TdxPDFStructureParser::TdxPDFStructureParser;
};

// Objects 1, 2, ... are the pieces of the input between "endobj", parsed on first look-up.
class FuzzRepository : public TdxPDFCustomRepository {
 public:
  // "1endobj2" gives object 1 the text "1" and object 2 the text "2". An input that ends in
  // "endobj" adds one more, empty piece, because start may equal the size. At most 63 pieces are
  // kept; the rest of the input is then reachable only through the main parser.
  explicit FuzzRepository(const std::string& input) {
    size_t start = 0;
    for (int32_t number = 1; start <= input.size() && number < 64; ++number) {
      size_t end = input.find("endobj", start);
      std::string piece =
          input.substr(start, end == std::string::npos ? std::string::npos : end - start);
      Add(number, new TdxPDFIndirectObject(number, ToBytes(piece), 0), true);
      if (end == std::string::npos) break;
      start = end + 6;
    }
  }

  // The type of the stored entry tells its state: a TdxPDFIndirectObject is still raw text,
  // anything else has been parsed and is returned by the base class.
  TdxPDFReferencedObject* LookupObject(int32_t number) override {
    auto* raw = dynamic_cast<TdxPDFIndirectObject*>(TdxPDFCustomRepository::LookupObject(number));
    if (!raw) return TdxPDFCustomRepository::LookupObject(number);
    TdxPDFParseObjectScope scope(*this, number);
    // A piece being parsed can ask for its own number, directly or through other pieces, as a
    // /Length that refers back does. The inner look-up then gets null instead of recursing without
    // end. It also leaves the entry alone, so raw stays valid while the outer call reads its data.
    if (!scope.Entered()) return nullptr;
    RefPtr<TdxPDFBase> object;
    try {
      RefPtr<TdxPDFStructureParser> parser = MakeRef<TdxPDFStructureParser>(this);
      object = parser->ReadObject(raw->Data(), 0);
    } catch (const EdxPDFAbortException&) {
      object = nullptr;
    }
    if (!object) {
      // Dropping the raw entry keeps a piece that failed from being parsed again at each further
      // look-up.
      Remove(number);
      return nullptr;
    }
    object->SetNumber(number);
    // This replaces the raw entry, so raw must not be used from here on. The returned pointer
    // relies on the reference the repository holds, as the local one is released on return.
    Add(number, object.get(), true);
    return object.get();
  }
};

// Looks each reference up but does not descend into the object it names, so reference cycles
// cannot make this loop. Containers nested more than eight levels below the start are left out.
void VisitReferences(TdxPDFBase* object, FuzzRepository& repository, int depth) {
  if (!object || depth > 8) return;
  switch (object->ObjectType()) {
    case otIndirectReference:
      repository.GetObject(object->Number());
      break;
    case otArray:
      for (const auto& element : static_cast<TdxPDFArray*>(object)->ElementList())
        VisitReferences(element.get(), repository, depth + 1);
      break;
    case otDictionary:
      for (const auto& entry : static_cast<TdxPDFDictionary*>(object)->Entries())
        VisitReferences(entry.second.get(), repository, depth + 1);
      break;
    case otStream:
      VisitReferences(static_cast<TdxPDFStream*>(object)->Dictionary(), repository, depth + 1);
      break;
    default:
      break;
  }
}

// Looks only at directly nested values: a reference to a stream does not count, since it is
// written as a reference.
bool ContainsStream(TdxPDFBase* object) {
  if (!object) return false;
  switch (object->ObjectType()) {
    case otStream:
      return true;
    case otArray:
      for (const auto& element : static_cast<TdxPDFArray*>(object)->ElementList())
        if (ContainsStream(element.get())) return true;
      return false;
    case otDictionary:
      for (const auto& entry : static_cast<TdxPDFDictionary*>(object)->Entries())
        if (ContainsStream(entry.second.get())) return true;
      return false;
    default:
      return false;
  }
}

// Every typed getter on every key; a date that reads must write back to itself.
void ExerciseAccessors(TdxPDFBase* object, int depth) {
  if (!object || depth > 8) return;
  if (object->ObjectType() == otArray) {
    for (const auto& element : static_cast<TdxPDFArray*>(object)->ElementList())
      ExerciseAccessors(element.get(), depth + 1);
    return;
  }
  TdxPDFDictionary* dictionary = PDFCast<TdxPDFDictionary>(object);
  // A stream is examined through its dictionary; values that are neither dictionary nor stream end
  // the descent here.
  if (auto* stream = PDFCast<TdxPDFStream>(object)) dictionary = stream->Dictionary();
  if (!dictionary) return;
  // The keys are copied first, so that the loop holds no iterator into the entries while the
  // getters run.
  std::vector<std::string> keys;
  for (const auto& entry : dictionary->Entries()) keys.push_back(entry.first);
  for (const std::string& key : keys) {
    TdxPDFDateTime date = dictionary->GetDate(key);
    if (!date.IsNull() && TdxPDFDateTime::Parse(date.ToPDFText()) != date) __builtin_trap();
    dictionary->GetInteger(key, 0);
    dictionary->GetSmallInt(key, 0);
    dictionary->GetString(key);
    dictionary->GetTextString(key);
    dictionary->GetSignatureFlags(key);
    dictionary->GetRenderingIntent(key);
    dictionary->GetMatrix(key);
    dictionary->GetPoints(key);
    dictionary->GetDoubleArray(key);
    // The rectangle getters may throw on elements of the wrong type. Catching it for each key lets
    // the remaining keys still be tried.
    try {
      dictionary->GetRectangle(key);
      dictionary->GetRectangleEx(key);
    } catch (const EInvalidCast&) {
    }
    ExerciseAccessors(dictionary->GetValue(key), depth + 1);
  }
  // These getters take no key from the loop, so once per dictionary is enough.
  dictionary->GetQuadrilateralArray();
  TdxPDFAnnotationLineEndingStyle start = lesNone, end = lesNone;
  dictionary->TryGetLineEndingStyle(start, end);
  try {
    dictionary->GetPadding(dictionary->GetRectangleEx("Rect"));
  } catch (const EInvalidCast&) {
  }
}

TBytes Written(TdxPDFBase* object) {
  auto* memory = new TdxPDFMemoryStream();
  TdxPDFWriter writer(memory, true);
  object->Write(writer);
  // The result is built before writer is destroyed, so it does not depend on how long the stream
  // lives.
  return memory->Data();
}

RefPtr<TdxPDFBase> ReadBack(const TBytes& text) {
  // There is no repository here, so references in the text stay unresolved.
  RefPtr<TdxPDFStructureParser> parser = MakeRef<TdxPDFStructureParser>(nullptr);
  return parser->ReadObject(text, 0);
}

// Written text, read back and written again, reads back to the same text: reals
// settle after one round (single precision against six decimals).
void CheckRoundTrip(TdxPDFBase* object) {
  // Objects holding a stream are left out, as ReadBack has no repository to resolve an indirect
  // /Length with.
  if (!object || ContainsStream(object)) return;
  TBytes first = Written(object);
  RefPtr<TdxPDFBase> again = ReadBack(first);
  // Text the writer produced must always parse. The trap ends the process, so no handler in the
  // loop below can swallow it.
  if (!again) __builtin_trap();
  TBytes second = Written(again.get());
  RefPtr<TdxPDFBase> third = ReadBack(second);
  if (!third || Written(third.get()) != second) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  FuzzRepository repository(input);
  // The parser and the repository work on the same bytes: the loop reads them as one sequence,
  // references see them as separate pieces.
  FuzzParser parser(&repository, TBytes(data, data + size), 0);
  while (!parser.IsEOF()) {
    int64_t before = parser.CurrentPosition();
    try {
      RefPtr<TdxPDFBase> object = parser.DoReadObject(false);
      VisitReferences(object.get(), repository, 0);
      CheckRoundTrip(object.get());
      ExerciseAccessors(object.get(), 0);
    } catch (const EdxPDFAbortException&) {
      // After an abort the next read starts one byte past where this one began, not where the
      // parser stopped, so objects inside the failed stretch are still tried.
      parser.SetCurrentPosition(before + 1);
      continue;
    }
    // A read that consumed nothing would otherwise repeat for ever.
    if (parser.CurrentPosition() == before) parser.SetCurrentPosition(before + 1);
  }

  // The raw-data readers of inline images, steered by the first bytes.
  if (size > 2) {
    // Two bytes steer and the data begins after them; size > 2 leaves at least one byte to read.
    FuzzParser raw(nullptr, TBytes(data + 2, data + size), 0);
    TdxPDFTokenDescription token("EI");
    TdxPDFTokenDescription marker("~>");
    TBytes out;
    try {
      // Bit 3 chooses a read of a given length, 0 to 127, over a search for the token. In the
      // search, 0x05 sets the first flag, clears the second and passes the marker.
      if (data[0] & 8)
        raw.ReadStreamData(data[1] & 0x7F, token, out);
      else
        raw.ReadDataUntilToken(token, data[0] & 1, out, (data[0] >> 1) & 1,
                               (data[0] & 4) ? &marker : nullptr);
    } catch (const EdxPDFAbortException&) {
    }
  }
  return 0;
}
