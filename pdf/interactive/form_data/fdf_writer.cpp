/*
 * Writes a form data tree as an FDF file. WriteFDF wraps the tree's root in a catalog, the writer
 * registers that catalog as its root object and names it in the trailer, and the catalog's Write
 * turns the tree into nested field dictionaries.
 */
#include "pdf/interactive/form_data/fdf_writer.h"

#include "pdf/base/objects/pdf_string.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"
#include "pdf/interactive/form_data/form_data.h"
#include "pdf/interactive/form_data/form_data_writer.h"

namespace {

RefPtr<TdxPDFDictionary> CreateFieldDictionary(TdxPDFWriterHelper& helper, TdxPDFFormData& node) {
  RefPtr<TdxPDFWriterDictionary> field = helper.CreateDictionary();
  field->Add("T", node.Name());
  // Children take precedence: a node that has them is written with /Kids and without /V.
  if (node.Count() > 0) {
    RefPtr<TdxPDFWriterArray> kids = helper.CreateArray();
    for (int i = 0; i < node.Count(); ++i) kids->Add(CreateFieldDictionary(helper, *node.Item(i)));
    field->Add("Kids", kids);
  } else if (const std::vector<std::string>& values = node.Values(); values.size() > 1) {
    // Several values (a multi-select list) as an array: one string with line
    // breaks would be one value to other readers.
    RefPtr<TdxPDFWriterArray> array = helper.CreateArray();
    for (const std::string& value : values)
      array->Add(TdxPDFString::CreateFromText(TdxPDFFormDataValue::PrepareValue(value)));
    field->Add("V", array);
  } else {
    // One value or none: {"a"} gives a single string, while {"a", "b"} took the array branch
    // above.
    field->Add("V", node.Value());
  }
  return field;
}

}  // namespace

void TdxFDFCatalog::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  TdxPDFObject::Write(helper, dictionary);
  RefPtr<TdxPDFWriterDictionary> fdf = helper.CreateDictionary();
  if (FData->Count() > 0) {
    RefPtr<TdxPDFWriterArray> fields = helper.CreateArray();
    for (int i = 0; i < FData->Count(); ++i)
      fields->Add(CreateFieldDictionary(helper, *FData->Item(i)));
    fdf->Add("Fields", fields);
  }
  dictionary.Add("FDF", fdf);
}

TdxFDFWriter::TdxFDFWriter(TStream* stream, TdxFDFCatalog* catalog)
    : TdxPDFDocumentCustomWriter(stream, nullptr, nullptr, nullptr), FCatalog(catalog) {}

void TdxFDFWriter::WriteTrailerEntries(TdxPDFDictionary& dictionary) {
  dictionary.Add("Root", MakeRef<TdxPDFWriterReference>(RegisterObject(FCatalog)));
}

void TdxFDFWriter::RegisterRootObjects() {
  RegisterObject(FCatalog);
}

void TdxPDFFormDataWriter::WriteFDF(TStream& stream) {
  // The catalog keeps a plain pointer to the tree and the writer one to the catalog, so both must
  // outlive Write. The local reference holds the catalog until then.
  RefPtr<TdxFDFCatalog> catalog = TdxPDFObject::Create<TdxFDFCatalog>(nullptr, &FRoot);
  TdxFDFWriter(&stream, catalog.get()).Write();
}
