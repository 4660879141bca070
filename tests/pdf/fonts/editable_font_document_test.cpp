// A page whose text is shown with an editable font, written into a file:
// the file reads back as the same text, and draws as the peers draw it.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "pdf/base/writer/pdf_writer.h"
#include "pdf/document/objects/pdf_object.h"
#include "pdf/fonts/editable_font_data_cache.h"
#include "pdf/fonts/font_substitution_helper.h"
#include "platform/stream.h"
#include "tests/pdf/fonts/font_test_support.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/support/process.h"
#include "tests/support/render_agreement.h"

namespace {

class EditableFontDocumentTest : public TFontTest {
 protected:
  // The object as a file holds it, with its stream.
  static std::string ObjectText(TdxPDFBase* value) {
    TMemoryStream stream;
    TdxPDFWriter writer(&stream, false);
    value->Write(writer);
    return BytesToString(stream.Bytes());
  }
  // The written objects of the font, numbered from 1, the font itself last;
  // the page shows the runs' bytes at 40 points, one line each.
  std::string WriteFile(TdxPDFCustomFont* font, const std::vector<TBytes>& lines) {
    RefPtr<TdxPDFWriterDictionary> dictionary = Write(font);
    TPdfFileBuilder builder;
    // Writing an object may number more: the list grows while it is written.
    std::vector<std::string> bodies;
    for (size_t i = 0; i < FContext.FObjects.size(); ++i) {
      TdxPDFObject* object = FContext.FObjects[i];
      auto* data = dynamic_cast<TdxPDFWriterDataObject*>(object);
      RefPtr<TdxPDFBase> written = data ? RefPtr<TdxPDFBase>(data->Data()) : Write(object);
      bodies.push_back(ObjectText(written.get()));
    }
    int number = 0;
    for (const std::string& body : bodies) builder.AddObject(++number, body);
    const int fontNumber = ++number;
    builder.AddObject(fontNumber, ObjectText(dictionary.get()));
    std::string content = "BT /F1 40 Tf 10 60 Td";
    for (const TBytes& line : lines) {
      content += " <";
      for (uint8_t byte : line) {
        const char* hex = "0123456789ABCDEF";
        content += hex[byte >> 4];
        content += hex[byte & 15];
      }
      content += "> Tj 0 -45 Td";
    }
    content += " ET";
    builder.AddStream(fontNumber + 1, "", content);
    builder.AddObject(fontNumber + 2,
                      "<< /Type /Page /Parent " + std::to_string(fontNumber + 3) +
                          " 0 R /MediaBox [0 0 240 100] /Resources << /Font << /F1 " +
                          std::to_string(fontNumber) + " 0 R >> >> /Contents " +
                          std::to_string(fontNumber + 1) + " 0 R >>");
    builder.AddObject(fontNumber + 3, "<< /Type /Pages /Kids [" + std::to_string(fontNumber + 2) +
                                          " 0 R] /Count 1 >>");
    builder.AddObject(fontNumber + 4,
                      "<< /Type /Catalog /Pages " + std::to_string(fontNumber + 3) + " 0 R >>");
    TPdfFileBuilder::TSectionOptions options;
    options.TrailerEntries = "/Root " + std::to_string(fontNumber + 4) + " 0 R";
    builder.EndSection(options);
    std::string path = testing::TempDir() + "/editable-font.pdf";
    std::ofstream(path, std::ios::binary) << builder.Text();
    return path;
  }
};

// A save writes the font on the window's thread while the render thread's
// appearances add glyphs to it: each written font is whole (its program,
// widths and ToUnicode of one moment or another).
TEST_F(EditableFontDocumentTest, WrittenWhileAnotherThreadAddsGlyphs) {
  TdxPDFGDIEditableFontDataCache cache(
      TdxPDFGDIFontSubstitutionHelper::Instance().FontFamilyInfos());
  TdxPDFEditableFontData* data = cache.SearchFontData("Liberation Sans", 0);
  ASSERT_NE(data, nullptr) << "fonts-liberation is missing";
  data->ProcessString(u"Quokka", mfNone, true);
  data->UpdateFont();
  std::atomic<bool> typing = true;
  std::thread typist([&] {
    for (char16_t c = u'A'; c <= u'Z'; ++c) {
      data->ProcessString(std::u16string(1, c), mfNone, true);
      data->UpdateFont();
    }
    typing = false;
  });
  int writes = 0;
  std::string written;
  auto whole = [&] {
    return written.find("/FontFile2") != std::string::npos &&
           written.find("/ToUnicode") != std::string::npos &&
           written.find("/W [") != std::string::npos;
  };
  do {
    TNumberingContext context;
    TdxPDFWriterHelper helper(&context, nullptr);
    RefPtr<TdxPDFBase> font = data->Font()->CreateWriterObject(helper);
    written = ObjectText(font.get());
    for (size_t i = 0; i < context.FObjects.size(); ++i) {
      TdxPDFObject* object = context.FObjects[i];
      auto* bytes = dynamic_cast<TdxPDFWriterDataObject*>(object);
      RefPtr<TdxPDFBase> body =
          bytes ? RefPtr<TdxPDFBase>(bytes->Data()) : object->CreateWriterObject(helper);
      written += ObjectText(body.get());
    }
    ++writes;
  } while (typing && whole());
  typist.join();
  EXPECT_TRUE(whole()) << "write " << writes;
}

// The family's file gives the subset's kind: TrueType outlines make a
// CIDFontType2 with /FontFile2, CFF outlines (an OpenType file) a
// CIDFontType0 with /FontFile3, whose codes name glyphs as the CIDs of a
// name-keyed CFF do; a reader takes the descendant's kind to say how its
// program is laid out.
struct TWrittenFamilyCase {
  const char* Family;
  const char* Subtype;
  const char* Program;
};

TEST_F(EditableFontDocumentTest, SavedTextReadsBackAndDrawsAsThePeersDraw) {
  const TWrittenFamilyCase cases[] = {
      {"Liberation Sans", "/Subtype /CIDFontType2", "/FontFile2"},
      {"Nimbus Sans", "/Subtype /CIDFontType0", "/FontFile3"},
  };
  for (const TWrittenFamilyCase& c : cases) {
    SCOPED_TRACE(c.Family);
    FContext.FObjects.clear();
    TdxPDFGDIEditableFontDataCache cache(
        TdxPDFGDIFontSubstitutionHelper::Instance().FontFamilyInfos());
    TdxPDFEditableFontData* data = cache.SearchFontData(c.Family, 0);
    ASSERT_NE(data, nullptr) << "fonts-liberation or fonts-urw-base35 is missing";
    // Two appearances: the second adds glyphs to the one embedded subset.
    std::unique_ptr<TdxPDFGlyphRun> hello = data->ProcessString(u"Hello", mfNone, true);
    data->UpdateFont();
    std::unique_ptr<TdxPDFGlyphRun> world = data->ProcessString(u"World", mfNone, true);
    data->UpdateFont();
    std::string file = WriteFile(data->Font(), {hello->TextData(), world->TextData()});
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find(c.Subtype), std::string::npos);
    EXPECT_NE(bytes.find(c.Program), std::string::npos);
    // A CIDToGIDMap belongs to TrueType outlines only.
    EXPECT_EQ(bytes.find("/CIDToGIDMap") != std::string::npos,
              std::string(c.Program) == "/FontFile2");

    TestProcess::TResult text =
        TestProcess::Run(std::string(QV_TOOL_PATH) + " text " + TestProcess::Quote(file));
    ASSERT_EQ(text.Status, 0) << text.Err;
    EXPECT_NE(text.Out.find("Hello"), std::string::npos) << text.Out;
    EXPECT_NE(text.Out.find("World"), std::string::npos) << text.Out;
    if (!RenderAgreement::PeersAvailable()) GTEST_SKIP() << "mutool or pdftoppm is missing";
    // The peers read the same text from the ToUnicode map, and find the
    // font's kind and its program's alike.
    TestProcess::TResult peer = TestProcess::Run("pdftotext " + TestProcess::Quote(file) + " -");
    EXPECT_NE(peer.Out.find("Hello"), std::string::npos) << peer.Out;
    EXPECT_EQ(peer.Err, "");
    std::string folder = testing::TempDir() + "/editable-font";
    std::filesystem::create_directories(folder);
    RenderAgreement::TPageResult result =
        RenderAgreement::ComparePage(QV_TOOL_PATH, file, 1, 72, folder);
    ASSERT_TRUE(result.Rendered);
    EXPECT_TRUE(result.Agrees()) << "mutool " << result.Mutool << ", pdftoppm " << result.Poppler;
  }
}

}  // namespace
