/*
 * Tallies what a repository's objects turn out to be and how many of its streams decode, carrying
 * on past objects that fail. Each number ends as an error, as missing or under one kind, so those
 * counts add up to Objects; only streams reach the decoding step.
 */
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
#include "pdf/document/objects/pdf_object.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/repository/reader_dictionary.h"

const char* GetObjectKindName(TdxPDFBase* object) {
  // Tested before the type code, so a model object is "model" whatever its ObjectType returns. The
  // object must not be null.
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

TdxPDFObjectSummary ReadEveryObject(
    TdxPDFDocumentRepository& repository, int64_t maxDecodedBytes,
    const std::function<void(int32_t number, TdxPDFBase* object)>& visit) {
  TdxPDFObjectSummary summary;
  // Comes before the numbers are listed, so that the objects it adds are visited too.
  repository.ExpandScannedObjectStreams();
  for (int32_t number : repository.ObjectNumbers()) {
    ++summary.Objects;
    TdxPDFBase* object = nullptr;
    if (!TdxPDFUtils::RunOptional([&] { object = repository.GetObject(number); })) {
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
    // Checked between streams only: with a limit of 100 and 90 bytes so far, a stream of 50 still
    // decodes whole, giving 140, and the next is skipped.
    if (summary.DecodedBytes >= maxDecodedBytes) continue;
    TdxPDFUtils::RunOptional([&] {
      TBytes data = stream->UncompressedData();
      // Empty output counts as decoded only when the raw data is empty too.
      if (!data.empty() || stream->Data().empty()) ++summary.DecodedStreams;
      summary.DecodedBytes += static_cast<int64_t>(data.size());
    });
  }
  return summary;
}
