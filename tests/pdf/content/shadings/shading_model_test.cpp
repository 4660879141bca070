// Shadings and patterns as model objects: read from dictionaries, written back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/writer_context.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/gradient_shadings.h"
#include "tests/pdf/content/content_test_support.h"

namespace {

// Stands in for a real writer where a test only needs object numbers. Numbers are handed out in
// order of registration, and the list keeps a reference to each object, so it stays alive as long
// as the context does.
class TShadingModelNumberingContext : public TdxPDFWritingContext {
 public:
  int32_t RegisterObject(TdxPDFObject* object) override {
    FObjects.push_back(RefPtr<TdxPDFObject>(object));
    // The size is taken after the push, so the first object gets 1 and 0 is not handed out.
    // Registering the same object twice gives it two numbers.
    return static_cast<int32_t>(FObjects.size());
  }
  std::vector<RefPtr<TdxPDFObject>> FObjects;
};

// With no C0 and C1 the PDF defaults 0 and 1 apply, so the function returns its input as a single
// component, which is what DeviceGray needs.
const std::string kGray = "<< /FunctionType 2 /Domain [0 1] /N 1 >>";

class ShadingModelTest : public ::testing::Test {
 protected:
  // Goes through the repository's factory, so a refused dictionary comes back as null and tests
  // can check for that. The parsed object is released here on return, unless the shading holds a
  // reference of its own.
  RefPtr<TdxPDFCustomShading> Shading(const std::string& text) {
    RefPtr<TdxPDFBase> raw = ContentTest::ParseObject(text, &FRepository);
    return TdxPDFRepositoryObjects::CreateShading(&FRepository, raw.get());
  }
  RefPtr<TdxPDFCustomPattern> Pattern(const std::string& text) {
    RefPtr<TdxPDFBase> raw = ContentTest::ParseObject(text, &FRepository);
    return TdxPDFRepositoryObjects::CreatePattern(&FRepository, raw.get());
  }
  // The helper is kept in a member so that it outlives this call, until the next call replaces it.
  // FContext is shared by the calls of one test, so its numbering runs on. The RefPtr takes its
  // reference before the temporary writer object goes away at the end of the statement.
  RefPtr<TdxPDFDictionary> Written(TdxPDFObject& object) {
    FHelper = std::make_unique<TdxPDFWriterHelper>(&FContext, nullptr);
    return RefPtr<TdxPDFDictionary>(
        PDFCast<TdxPDFDictionary>(object.CreateWriterObject(*FHelper).get()));
  }
  TdxPDFDocumentRepository FRepository;
  TShadingModelNumberingContext FContext;
  // Holds a pointer to FContext, so it is declared after it and is destroyed first.
  std::unique_ptr<TdxPDFWriterHelper> FHelper;
};

TEST_F(ShadingModelTest, SeveralFunctionsGiveOneComponentEach) {
  auto shading = Shading(
      "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Function ["
      "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> "
      "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >> "
      "<< /FunctionType 2 /Domain [0 1] /C0 [0.5] /C1 [0.5] /N 1 >>] >>");
  ASSERT_NE(shading, nullptr);
  EXPECT_EQ(shading->Functions().size(), 3u);
  // The three functions are t, 1 - t and a constant 0.5, so an input of 0.25 must give 0.25, 0.75
  // and 0.5 in the order of the Function array.
  TdxPDFColor color = shading->TransformFunction({0.25});
  ASSERT_EQ(color.FComponents.size(), 3u);
  EXPECT_NEAR(color.FComponents[0], 0.25, 1e-6);
  EXPECT_NEAR(color.FComponents[1], 0.75, 1e-6);
  EXPECT_NEAR(color.FComponents[2], 0.5, 1e-6);
  RefPtr<TdxPDFDictionary> written = Written(*shading);
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(TdxPDFUtils::ConvertToInt(written->GetValue("ShadingType")), 2);
  auto* functions = PDFCast<TdxPDFArray>(written->GetValue("Function"));
  ASSERT_NE(functions, nullptr);
  ASSERT_EQ(functions->Count(), 3);
  // The functions were inline in the source, yet each must leave as an indirect reference.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(functions->GetElement(i)->ObjectType(), otIndirectReference) << i;
  // Entries missing from the source must stay missing, not appear with default values.
  EXPECT_EQ(written->GetValue("Background"), nullptr);
  EXPECT_EQ(written->GetValue("BBox"), nullptr);
}

TEST_F(ShadingModelTest, GeometryIsReadAndWrittenBack) {
  // Rows with Created true name the text expected after writing; missing entries come back as
  // their defaults, Domain [0 1] and Extend [false false]. The five refused rows have a Domain of
  // three numbers, an Extend of numbers instead of booleans, no colour space, no function, and
  // type 4 given as a plain dictionary.
  struct TCase {
    std::string Text;
    bool Created;
    std::string Coords = {};  // as written back
    std::string Domain = {};
    std::string Extend = {};
  } cases[] = {
      {"<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [1 2 3 4] /Domain [0.2 0.8] /Extend "
       "[true false] /Function " +
           kGray + " >>",
       true, "[1 2 3 4]", "[0.2 0.8]", "[true false]"},
      // Four numbers of Domain: the first pair; three Coords: none read.
      {"<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [1 2 3] /Domain [0 2 5 6] /Function " +
           kGray + " >>",
       true, "[0 0 0 0]", "[0 2]", "[false false]"},
      // Negative radii read as 0.
      {"<< /ShadingType 3 /ColorSpace /DeviceGray /Coords [1 2 -3 4 5 6] /Function " + kGray +
           " >>",
       true, "[1 2 0 4 5 6]", "[0 1]", "[false false]"},
      {"<< /ShadingType 2 /ColorSpace /DeviceGray /Domain [0 1 2] /Function " + kGray + " >>",
       false},
      {"<< /ShadingType 2 /ColorSpace /DeviceGray /Extend [1 0] /Function " + kGray + " >>", false},
      {"<< /ShadingType 2 /Coords [0 0 1 0] /Function " + kGray + " >>", false},
      {"<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 0] >>", false},
      {"<< /ShadingType 4 /ColorSpace /DeviceGray /Function " + kGray + " >>", false},
  };
  // Turns an array back into PDF text so that one string comparison covers count, order and
  // values. A value that is not an array gives "[]", which no created row expects.
  auto text = [](TdxPDFBase* value) {
    std::string result = "[";
    if (auto* array = PDFCast<TdxPDFArray>(value))
      for (int i = 0; i < array->Count(); ++i) {
        TdxPDFBase* element = array->GetElement(i);
        if (i) result += " ";
        result += element->ObjectType() == otBoolean
                      ? (static_cast<TdxPDFBoolean*>(element)->Value() ? "true" : "false")
                      : TdxPDFUtils::FormatPDFNumber(TdxPDFUtils::ConvertToDouble(element));
      }
    return result + "]";
  };
  for (const TCase& c : cases) {
    auto shading = Shading(c.Text);
    EXPECT_EQ(shading != nullptr, c.Created) << c.Text;
    // Refused rows have nothing to write, and a row that was wrongly refused has already been
    // reported above.
    if (!shading || !c.Created) continue;
    RefPtr<TdxPDFDictionary> written = Written(*shading);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(text(written->GetValue("Coords")), c.Coords) << c.Text;
    EXPECT_EQ(text(written->GetValue("Domain")), c.Domain) << c.Text;
    EXPECT_EQ(text(written->GetValue("Extend")), c.Extend) << c.Text;
  }
}

TEST_F(ShadingModelTest, PatternsAreReadAndWrittenBack) {
  auto shading = Pattern(
      "<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceGray "
      "/Coords [0 0 1 0] /Function " +
      kGray + " >> >>");
  auto* shadingPattern = dynamic_cast<TdxPDFShadingPattern*>(shading.get());
  ASSERT_NE(shadingPattern, nullptr);
  ASSERT_NE(shadingPattern->Shading(), nullptr);
  // A missing Matrix reads as identity, and an identity matrix is left out again on writing, as
  // the check for a null Matrix below shows.
  EXPECT_TRUE(shadingPattern->Matrix().IsIdentity());
  RefPtr<TdxPDFDictionary> written = Written(*shadingPattern);
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(TdxPDFUtils::ConvertToInt(written->GetValue("PatternType")), 2);
  EXPECT_EQ(written->GetValue("ExtGState"), nullptr);
  EXPECT_EQ(written->GetValue("Matrix"), nullptr);
  // The shading inside a pattern is written in place as a dictionary, unlike the functions of a
  // shading, which become references.
  auto* inlineShading = PDFCast<TdxPDFDictionary>(written->GetValue("Shading"));
  ASSERT_NE(inlineShading, nullptr);
  EXPECT_EQ(TdxPDFUtils::ConvertToInt(inlineShading->GetValue("ShadingType")), 2);

  auto withState = Pattern(
      "<< /PatternType 2 /Matrix [2 0 0 2 0 0] /ExtGState << /ca 0.5 >> "
      "/Shading << /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 0] "
      "/Function " +
      kGray + " >> >>");
  ASSERT_NE(withState, nullptr);
  // Replaces the dictionary that inlineShading was taken from, so that pointer must not be used
  // from here on.
  written = Written(*withState);
  EXPECT_NE(written->GetValue("ExtGState"), nullptr);
  EXPECT_NE(written->GetValue("Matrix"), nullptr);

  // XStep and YStep are left out on purpose to show that both read as 1. PaintType 2 is the
  // uncoloured kind.
  auto tiling = Pattern(
      "<< /PatternType 1 /PaintType 2 /TilingType 1 /BBox [10 20 60 45] "
      "/Length 0 >>\nstream\n\nendstream");
  auto* tilingPattern = dynamic_cast<TdxPDFTilingPattern*>(tiling.get());
  ASSERT_NE(tilingPattern, nullptr);
  EXPECT_FALSE(tilingPattern->Colored());
  EXPECT_EQ(tilingPattern->XStep(), 1);
  EXPECT_EQ(tilingPattern->YStep(), 1);
  // Maps the BBox onto a cell of 100 by 50. The box is 60 - 10 = 50 wide and 45 - 20 = 25 high, so
  // both scales are 2, and its corner (10, 20) moves to the origin by -20 and -40.
  TdxPDFTransformationMatrix m = tilingPattern->CreateMatrix(100, 50);
  const float expected[6] = {2, 0, 0, 2, -20, -40};
  const float actual[6] = {m.A(), m.B(), m.C(), m.D(), m.E(), m.F()};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(actual[i], expected[i]) << i;
  written = Written(*tilingPattern);
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(TdxPDFUtils::ConvertToInt(written->GetValue("PaintType")), 2);
}

}  // namespace
