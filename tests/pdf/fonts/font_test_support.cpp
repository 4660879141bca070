/*
 * Turns what a font wrote into something a test can compare, by following references through
 * FContext, printing values as PDF text and inflating stream data.
 */
#include "tests/pdf/fonts/font_test_support.h"

#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/writer/custom_stream.h"
#include "pdf/base/writer/pdf_writer.h"
#include "pdf/document/objects/pdf_object.h"
#include "platform/stream.h"

#include <zlib.h>

TdxPDFBase* TFontTest::Referenced(TdxPDFDictionary* dictionary, std::string_view key) {
  TdxPDFBase* value = dictionary ? dictionary->GetValue(key) : nullptr;
  if (!value || value->ObjectType() != otIndirectReference) return nullptr;
  int32_t number = value->Number();
  // Object numbers start at 1 and the list at 0, so number 1 is FObjects[0]; a number outside the
  // list gives null.
  if (number < 1 || number > static_cast<int32_t>(FContext.FObjects.size())) return nullptr;
  TdxPDFObject* object = FContext.FObjects[static_cast<size_t>(number - 1)];
  if (auto* data = dynamic_cast<TdxPDFWriterDataObject*>(object)) return data->Data();
  return nullptr;
}

std::string TFontTest::Text(TdxPDFBase* value) {
  if (!value) return "(none)";
  TMemoryStream stream;
  TdxPDFWriter writer(&stream, false);
  value->Write(writer);
  std::string text = BytesToString(stream.Bytes());
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string TFontTest::StreamText(const TdxPDFWriterDictionary* dictionary) {
  if (!dictionary) return {};
  TBytes data = dictionary->StreamData().ToBytes();
  // The buffer holds 1 MiB of inflated data. Longer data, or data that is not zlib, makes
  // uncompress fail, and then the bytes come back as stored.
  std::string result(1 << 20, '\0');
  uLongf length = result.size();
  if (uncompress(reinterpret_cast<Bytef*>(result.data()), &length, data.data(), data.size()) !=
      Z_OK)
    return BytesToString(data);
  result.resize(length);
  return result;
}
