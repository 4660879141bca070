/*
 * Looks the image filters up by name in the stream filter factory and checks what they decode,
 * write back and refuse. The fixture registers them before each test, and a test then creates a
 * filter with or without a parameter dictionary. After changing a parameter, the tests create the
 * filter again instead of reusing the old one.
 */
#include "imaging/image_filters.h"

#include <gtest/gtest.h>

#include "pdf/base/filters/stream_filter_factory.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_exceptions.h"

namespace {

RefPtr<TdxPDFName> Name(const char* value) {
  return MakeRef<TdxPDFName>(value);
}

TBytes FilterDecode(const char* filterName, const TBytes& data,
                    TdxPDFDictionary* parameters = nullptr) {
  return TdxPDFStreamFilterFactory::Create(filterName, parameters)->Decode(data);
}

class ImageFilters : public ::testing::Test {
 protected:
  // The factory instance is shared by the tests in a process, so this may run on filters that are
  // already registered and relies on repeated registration being harmless.
  void SetUp() override { TdxPDFImageFilters::Register(); }
};

TEST_F(ImageFilters, RegisteredUnderFullAndShortNames) {
  struct {
    const char* Name;
    const char* FullName;
  } cases[] = {
      {"DCTDecode", "DCTDecode"}, {"DCT", "DCTDecode"}, {"JBIG2Decode", "JBIG2Decode"},
      {"JPXDecode", "JPXDecode"}, {"JPX", "JPXDecode"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TdxPDFStreamFilterFactory::Create(c.Name, nullptr)->GetName(), c.FullName) << c.Name;
  // Registering again adds nothing: the base library's twelve names and these five.
  TdxPDFImageFilters::Register();
  // The count is of names, not of filters, so a new alias in either library changes it too.
  EXPECT_EQ(TdxPDFStreamFilterFactory::Instance().Count(), 17);
}

TEST_F(ImageFilters, ParametersAndStandIns) {
  auto parameters = MakeRef<TdxPDFDictionary>();
  parameters->Add("ColorTransform", MakeRef<TdxPDFInteger>(2));
  // A value of 2 makes the decode give no bytes, while the 1 set next passes the same data through
  // unchanged.
  EXPECT_TRUE(FilterDecode("DCTDecode", ToBytes("jpeg"), parameters.get()).empty());
  parameters->Add("ColorTransform", MakeRef<TdxPDFInteger>(1));
  auto dct = TdxPDFStreamFilterFactory::Create("DCT", parameters.get());
  EXPECT_EQ(dct->Decode(ToBytes("jpeg")), ToBytes("jpeg"));
  EXPECT_TRUE(static_cast<TdxPDFDCTDecodeFilter*>(dct.get())->ColorTransform());
  auto written = MakeRef<TdxPDFDictionary>();
  dct->Write(written.get());
  EXPECT_EQ(PDFCast<TdxPDFInteger>(written->GetObject("ColorTransform"))->Value(), 1);

  // The image decoders give rows, not bytes; JBIG2 is not there yet.
  EXPECT_TRUE(FilterDecode("JPXDecode", ToBytes("jp2")).empty());
  EXPECT_TRUE(FilterDecode("JBIG2Decode", ToBytes("jb2")).empty());
  // Data that is no JPEG gives a null source here, where the JPX filter below throws.
  EXPECT_TRUE(dct->CreateScanlineSource(nullptr, 3, ToBytes(" \njpeg")).IsNull());
  // Data that is no JPEG 2000 image ends in the silent abort.
  EXPECT_THROW(
      TdxPDFStreamFilterFactory::Create("JPX", nullptr)->CreateScanlineSource(nullptr, 3, {}),
      EdxPDFAbortException);

  auto globals = MakeRef<TdxPDFDictionary>();
  globals->Add("JBIG2Globals", MakeRef<TdxPDFString>("seg"));
  auto jbig2 = TdxPDFStreamFilterFactory::Create("JBIG2Decode", globals.get());
  // The globals may be given as a string, whose bytes become the segment data. The assert stops
  // the test before the next line goes through a null pointer.
  ASSERT_NE(static_cast<TdxPDFJBIG2DecodeFilter*>(jbig2.get())->GlobalSegments(), nullptr);
  EXPECT_EQ(static_cast<TdxPDFJBIG2DecodeFilter*>(jbig2.get())->GlobalSegments()->FData,
            ToBytes("seg"));
  globals->Add("JBIG2Globals", MakeRef<TdxPDFInteger>(5));
  // An integer can't hold segments: the filter is still created, but it reports its parameters as
  // invalid.
  EXPECT_FALSE(TdxPDFStreamFilterFactory::Create("JBIG2Decode", globals.get())->ParametersValid());
}

// A globals stream that names itself as its globals must not recurse without end.
TEST_F(ImageFilters, SelfReferringJBIG2Globals) {
  auto dictionary = MakeRef<TdxPDFDictionary>();
  dictionary->Add("Filter", Name("JBIG2Decode"));
  auto parameters = MakeRef<TdxPDFDictionary>();
  dictionary->Add("DecodeParms", parameters);
  auto stream = MakeRef<TdxPDFStream>(ToBytes("x"), dictionary);
  // This closes a ring: the stream holds its dictionary, that holds the parameters, and they hold
  // the stream.
  parameters->Add("JBIG2Globals", stream);
  EXPECT_TRUE(stream->UncompressedData().empty());
  parameters->Remove("JBIG2Globals");  // break the reference cycle
}

}  // namespace
