#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/parser/structure_parser.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/font_base.h"
#include "tests/pdf/document/model/model_test_support.h"

// Fonts made from fixture dictionaries through the repository, and written
// back through a numbering context.
class TFontTest : public testing::Test {
 protected:
  void TearDown() override { TdxPDFRepositoryObjects::ReleaseResolvedObjects(FRepository.get()); }

  RefPtr<TdxPDFBase> Parse(std::string_view text) {
    auto parser = MakeRef<TdxPDFStructureParser>(FRepository.get());
    return parser->ReadObject(ToBytes(text), 0);
  }
  // An indirect object of the file; a stream's data is the text after "stream\n".
  void Add(int32_t number, std::string_view text) {
    RefPtr<TdxPDFBase> object = Parse(text);
    ASSERT_NE(object, nullptr) << text;
    object->SetNumber(number);
    if (auto* stream = PDFCast<TdxPDFStream>(object.get())) stream->Dictionary()->SetNumber(number);
    FRepository->Add(number, object.get(), true);
  }
  RefPtr<TdxPDFCustomFont> Font(std::string_view text) {
    RefPtr<TdxPDFBase> dictionary = Parse(text);
    return TdxPDFRepositoryObjects::CreateFont(FRepository.get(),
                                               PDFCast<TdxPDFDictionary>(dictionary.get()));
  }
  RefPtr<TdxPDFWriterDictionary> Write(TdxPDFObject* object) {
    RefPtr<TdxPDFBase> written = object->CreateWriterObject(FHelper);
    return RefPtr<TdxPDFWriterDictionary>(PDFCast<TdxPDFWriterDictionary>(written.get()));
  }
  // The written object a reference of the written dictionary names.
  TdxPDFBase* Referenced(TdxPDFDictionary* dictionary, std::string_view key);
  TdxPDFWriterDictionary* ReferencedDictionary(TdxPDFDictionary* dictionary, std::string_view key) {
    return PDFCast<TdxPDFWriterDictionary>(Referenced(dictionary, key));
  }
  // The written stream data, inflated.
  static std::string StreamText(const TdxPDFWriterDictionary* dictionary);
  // The value as PDF text.
  static std::string Text(TdxPDFBase* value);

  RefPtr<TdxPDFDocumentRepository> FRepository = MakeRef<TdxPDFDocumentRepository>();
  TNumberingContext FContext;
  TdxPDFWriterHelper FHelper{&FContext, nullptr};
};
