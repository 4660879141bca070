#include "pdf/document/document_loader.h"

#include <exception>
#include <unordered_set>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/parser/document_parser.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/document_repository.h"
#include "pdf/document/pdf_object.h"
#include "pdf/document/reader_dictionary.h"

namespace {

class TStructureReader {
 public:
  TStructureReader(TdxPDFDocumentRepository& repository, int attemptsLimit,
                   const TdxGetPasswordEvent& onGetPassword)
      : FRepository(repository),
        FParser(*repository.Parser()),
        FAttemptsLimit(attemptsLimit),
        FOnGetPassword(onGetPassword) {}

  TdxPDFDocumentStructure Read() {
    int64_t startPosition = 0;
    try {
      FParser.ReadVersion(FResult.Version);
      FParser.SaveStartPosition();
      startPosition = FParser.StartPosition();
      ReadCrossReferences();
      ReadDocumentObjects();
      return FResult;
    } catch (const EdxPDFEncryptionException&) {
      throw;
    } catch (const std::exception&) {
      // Anything else: the recovery pass below.
    }
    try {
      FParser.SetPosition(startPosition);
      Repair();
      FResult.Repaired = true;
      ReadDocumentObjects();
      return FResult;
    } catch (const EdxPDFAbortException&) {
      TdxPDFUtils::RaiseException();
    }
  }

 private:
  void ReadCrossReferences() {
    int64_t offset = FParser.ReadCrossReferencesOffset();
    std::unordered_set<int64_t> visited;
    bool first = true;
    while (offset > 0) {
      // A /Prev chain that comes back to a section read already is damaged: the
      // sections it never reaches are found by the recovery pass.
      if (!visited.insert(offset).second) TdxPDFUtils::Abort();
      RefPtr<TdxPDFDictionary> trailer = FParser.ReadTrailer(offset);
      if (!trailer) break;
      if (first) ApplyTrailer(trailer.get());
      first = false;
      auto* previous = PDFCast<TdxPDFInteger>(trailer->GetObject("Prev"));
      offset = previous ? previous->Value() : 0;
    }
  }

  void Repair() {
    // Whatever the first pass made of the encryption starts anew with the trailer found now.
    FRepository.ReadEncryptionInfo(nullptr, {});
    FRepository.RemoveCorruptedObjects();
    FParser.FindObjects();
    RefPtr<TdxPDFDictionary> trailer;
    if (FParser.FindToken("trailer")) {
      try {
        trailer = FParser.ReadTrailer();
      } catch (const EdxPDFAbortException&) {
        trailer = nullptr;
      }
    }
    // None after the last table: a file of cross-reference streams (whose last
    // stream's dictionary is the trailer), or one whose last "startxref" follows its trailer.
    if (!trailer) trailer = FParser.ReadLastTrailer();
    ApplyTrailer(trailer.get());
  }

  static void ReadObjectNumber(TdxPDFDictionary* trailer, const char* key, int32_t& number) {
    if (TdxPDFBase* value = trailer->GetValue(key)) number = value->Number();
  }

  void ApplyTrailer(TdxPDFDictionary* trailer) {
    if (!trailer) TdxPDFUtils::Abort();
    ReadObjectNumber(trailer, "Root", FResult.RootObjectNumber);
    ReadObjectNumber(trailer, "Info", FResult.InfoObjectNumber);
    ReadID(trailer->GetObject("ID"));
    if (FEncryptionDictionary) return;
    TdxPDFBase* encrypt = trailer->GetValue("Encrypt");
    if (auto* dictionary = PDFCast<TdxPDFDictionary>(encrypt))
      FEncryptionDictionary = dictionary;
    else if (encrypt && encrypt->ObjectType() == otIndirectReference &&
             !TdxPDFUtils::IsIntegerValid(FEncryptionDictionaryNumber))
      FEncryptionDictionaryNumber = encrypt->Number();
  }

  TBytes ReadIDItem(TdxPDFBase* item) {
    if (item && item->ObjectType() == otIndirectReference)
      item = FRepository.GetObject(item->Number());
    auto* text = PDFCast<TdxPDFString>(item);
    return text ? ToBytes(text->Value()) : TBytes();
  }

  void ReadID(TdxPDFBase* value) {
    auto* array = PDFCast<TdxPDFArray>(value);
    if (!array || array->Count() == 0) return;
    FResult.ID.First = ReadIDItem(array->GetElement(0));
    FResult.ID.Second = array->Count() > 1 ? ReadIDItem(array->GetElement(1)) : TBytes();
  }

  void ReadDocumentObjects() {
    if (!FEncryptionDictionary && TdxPDFUtils::IsIntegerValid(FEncryptionDictionaryNumber)) {
      // An /Encrypt object that is no dictionary at all leaves the file unencrypted.
      try {
        FEncryptionDictionary.reset(FRepository.GetDictionary(FEncryptionDictionaryNumber));
      } catch (const EdxPDFAbortException&) {
        FEncryptionDictionary = nullptr;
      }
    }
    if (FEncryptionDictionary) {
      FRepository.ReadEncryptionInfo(FEncryptionDictionary.get(), FResult.ID);
      FRepository.CheckPassword(FAttemptsLimit, FOnGetPassword);
      FResult.Encrypted = true;
    }
    if (!TdxPDFUtils::IsIntegerValid(FResult.RootObjectNumber) ||
        !FRepository.GetDictionary(FResult.RootObjectNumber))
      TdxPDFUtils::Abort();
    if (TdxPDFUtils::IsIntegerValid(FResult.InfoObjectNumber))
      FRepository.GetDictionary(FResult.InfoObjectNumber);
  }

  TdxPDFDocumentRepository& FRepository;
  TdxPDFDocumentParser& FParser;
  int FAttemptsLimit;
  const TdxGetPasswordEvent& FOnGetPassword;
  TdxPDFDocumentStructure FResult;
  RefPtr<TdxPDFDictionary> FEncryptionDictionary;
  int32_t FEncryptionDictionaryNumber = dxPDFUndefinedNumber;
};

}  // namespace

const char* GetObjectKindName(TdxPDFBase* object) {
  if (dynamic_cast<TdxPDFObject*>(object)) return "model";
  switch (object->ObjectType()) {
    case otArray:
      return "array";
    case otBoolean:
      return "boolean";
    case otDouble:
      return "real";
    case otInteger:
      return "integer";
    case otDictionary:
      return "dictionary";
    case otName:
      return "name";
    case otNull:
      return "null";
    case otStream:
      return "stream";
    case otString:
      return "string";
    case otObjectStream:
      return "object stream";
    default:
      return "other";
  }
}

TdxPDFDocumentStructure LoadDocumentStructure(TdxPDFDocumentRepository& repository,
                                              int passwordAttemptsLimit,
                                              const TdxGetPasswordEvent& onGetPassword) {
  return TStructureReader(repository, passwordAttemptsLimit, onGetPassword).Read();
}

TdxPDFObjectSummary ReadEveryObject(
    TdxPDFDocumentRepository& repository, int64_t maxDecodedBytes,
    const std::function<void(int32_t number, TdxPDFBase* object)>& visit) {
  TdxPDFObjectSummary summary;
  repository.ExpandScannedObjectStreams();
  for (int32_t number : repository.ObjectNumbers()) {
    ++summary.Objects;
    TdxPDFBase* object = nullptr;
    try {
      object = repository.GetObject(number);
    } catch (const std::exception&) {
      ++summary.Errors;
      if (visit) visit(number, nullptr);
      continue;
    }
    if (visit) visit(number, object);
    if (!object) {
      ++summary.Missing;
      continue;
    }
    ++summary.Kinds[GetObjectKindName(object)];
    auto* stream = PDFCast<TdxPDFStream>(object);
    if (!stream) continue;
    ++summary.Streams;
    if (summary.DecodedBytes >= maxDecodedBytes) continue;
    try {
      TBytes data = stream->UncompressedData();
      if (!data.empty() || stream->Data().empty()) ++summary.DecodedStreams;
      summary.DecodedBytes += static_cast<int64_t>(data.size());
    } catch (const std::exception&) {
    }
  }
  return summary;
}
