// The catalog's members read and written, the information dictionary, and the
// XMP packet built from it.
#include <gtest/gtest.h>

#include <string>

#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/writer/pdf_writer.h"
#include "pdf/document/model/document_information.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"
#include "platform/stream.h"
#include "tests/pdf/document/document_test_support.h"
#include "tests/pdf/document/model/model_test_support.h"
#include "tests/support/time_zone_scope.h"

namespace {

// Loads small documents built in memory and checks three connected things: the catalog's members,
// the information dictionary, and the XMP metadata filled from that dictionary. Objects to be
// saved are obtained through CreateWriterObject with a writer helper, and Syntax turns them into
// text that can be compared with expected PDF syntax. The information test runs as one sequence,
// from reading through the packet to the written dictionary, and its later steps depend on the
// state left by the earlier ones.
std::string Syntax(TdxPDFBase* object) {
  TMemoryStream stream;
  TdxPDFWriter writer(&stream, false);
  object->Write(writer);
  return BytesToString(stream.Bytes());
}

// Declares a namespace for the x prefix but none for rdf or dc. The title is still expected to be
// found under its prefixed name, so reading must not depend on those declarations.
const char* const kPacket =
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF><rdf:Description>"
    "<dc:title><rdf:Alt><rdf:li>Packet title</rdf:li></rdf:Alt></dc:title>"
    "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";

TEST(Catalog, MembersAreReadAndWrittenBack) {
  auto document = LoadDocument(
      MakeFile({{1,
                 "<< /Type /Catalog /Pages 2 0 R /Outlines 5 0 R /Names << /Dests 6 0 R >> "
                 "/OpenAction [3 0 R /Fit] /AcroForm << /Fields [7 0 R] >> /Metadata 8 0 R "
                 "/PageMode /UseOutlines /StructTreeRoot 9 0 R >>"},
                {2, "<< /Type /Pages /Kids [3 0 R] >>"},
                {3, "<< /Type /Page /MediaBox [0 0 10 10] >>"},
                {5, "<< /Type /Outlines /Count 0 >>"},
                {6, "<< /Names [] >>"},
                {7, "<< /FT /Tx /T (field) >>"},
                {8, std::string("stream:") + kPacket},
                {9, "<< /Type /StructTreeRoot >>"}}));
  TdxPDFCatalog* catalog = document->Catalog();
  EXPECT_EQ(catalog->Metadata()->Data().GetValue("dc:title"), "Packet title");
  EXPECT_TRUE(catalog->HasFields());
  ASSERT_NE(catalog->Outlines(), nullptr);
  ASSERT_NE(catalog->Names(), nullptr);
  ASSERT_NE(catalog->OpenAction(), nullptr);

  // A fresh context numbers objects from 1 in the order they are first referred to, so /Pages 2 0
  // R comes out as 1 0 R and /Outlines 5 0 R as 2 0 R. Members passed through as read keep their
  // old numbers, as /StructTreeRoot 9 0 R does.
  TNumberingContext context;
  TdxPDFWriterHelper helper(&context, nullptr);
  RefPtr<TdxPDFBase> written = catalog->CreateWriterObject(helper);
  // The modelled members are written from the model; the others (page mode,
  // structure tree) as they were read, so that a save does not lose them.
  EXPECT_EQ(
      Syntax(written.get()),
      "<</Type /Catalog /Pages 1 0 R /Outlines 2 0 R /Metadata 3 0 R /Names <</Dests 6 0 R>>  "
      "/OpenAction [3 0 R /Fit] /AcroForm 4 0 R /PageMode /UseOutlines /StructTreeRoot 9 0 R>> ");

  // Deleting the open destination's page makes it point to no page.
  document->Pages().Delete(0);
  auto* destination = PDFCast<TdxPDFArray>(catalog->OpenAction());
  ASSERT_NE(destination, nullptr);
  // The array itself stays in place and its page element becomes a null object, so code that walks
  // the open action must accept null there.
  EXPECT_EQ(destination->GetElement(0)->ObjectType(), otNull);
  // Deleting the one page is enough to make the catalog count as empty, although the file also
  // gave it outlines, a form and metadata.
  EXPECT_TRUE(catalog->IsEmpty());
}

// An empty field list drops the form from the written catalog unless something else in it still
// matters to a reader. /NeedAppearances counts by its value, not by its presence: false does not
// save the form, true does.
TEST(Catalog, AFormWithoutFieldsIsKeptWhenReadersStillShowIt) {
  struct TCase {
    const char* Form;
    bool Written;
  } cases[] = {
      {"<< /Fields [] >>", false},
      {"<< /Fields [] /NeedAppearances false >>", false},
      // A pure XFA form lists no fields.
      {"<< /Fields [] /XFA 7 0 R >>", true},
      // A broken field list, with appearances left to the reader.
      {"<< /Fields /potato /NeedAppearances true /DR << >> >>", true},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Form);
    auto document = LoadDocument(
        MakeFile({{1, std::string("<< /Type /Catalog /Pages 2 0 R /AcroForm ") + test.Form + " >>"},
                  {2, "<< /Type /Pages /Kids [3 0 R] >>"},
                  {3, "<< /Type /Page /MediaBox [0 0 10 10] >>"},
                  {7, "stream:<xdp:xdp/>"}}));
    TNumberingContext context;
    TdxPDFWriterHelper helper(&context, nullptr);
    RefPtr<TdxPDFBase> written = document->Catalog()->CreateWriterObject(helper);
    // The test looks for the key alone, so it shows whether a form is written but not what the
    // form contains.
    EXPECT_EQ(Syntax(written.get()).find("/AcroForm") != std::string::npos, test.Written);
  }
}

TEST(Catalog, ANewDocumentHasAnEmptyCatalog) {
  TdxPDFDocument document;
  TdxPDFCatalog* catalog = document.Catalog();
  EXPECT_TRUE(catalog->IsEmpty());
  EXPECT_EQ(catalog->Outlines(), nullptr);
  EXPECT_EQ(catalog->Names(), nullptr);
  EXPECT_EQ(catalog->OpenAction(), nullptr);
  EXPECT_FALSE(catalog->HasFields());
  // Metadata exists even in a new document, while outlines, names and open action are null until
  // there is something to hold; callers must check those three.
  EXPECT_NE(catalog->Metadata(), nullptr);
}

TEST(DocumentInformation, ReadWriteAndPacket) {
  // Fixes the time zone before the file is read, so the dates below do not depend on the machine
  // running the test.
  TimeZoneScope zone("UTC0");
  auto document = LoadDocument(
      MakeFile({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                {2, "<< /Type /Pages /Kids [3 0 R] >>"},
                {3, "<< /Type /Page /MediaBox [0 0 10 10] >>"},
                {4,
                 "<< /Title <FEFF00540069007400720065> /Author () /Subject (Sub) /Keywords (k1 k2) "
                 "/Creator (Maker) /Producer (Press) /CreationDate (D:20240102030405+01'00') "
                 "/ModDate (no date) >>"}},
               "/Info 4 0 R"));
  TdxPDFDocumentInformation* information = document->Information();
  // The title is a hex string that starts with the FEFF mark, so it is read as UTF-16: 0054 is T,
  // 0069 is i, and so on.
  EXPECT_EQ(information->Title(), "Titre");
  EXPECT_EQ(information->Subject(), "Sub");
  EXPECT_EQ(information->Application(), "Maker");
  EXPECT_EQ(information->Producer(), "Press");
  EXPECT_FALSE(information->CreationDate().IsNull());
  // Text that is no date gives a null date instead of an error.
  EXPECT_TRUE(information->ModificationDate().IsNull());

  TdxPDFMetadata* metadata = document->Catalog()->Metadata();
  // Must come before the information dictionary is written: that write sets the modification date,
  // and the packet is expected to have an empty xmp:ModifyDate.
  metadata->Update(*information);
  const std::string packet = BytesToString(metadata->Data().Save());
  // A reverse search limited to position 0 can match at the start alone, so this tests a prefix.
  EXPECT_EQ(
      packet.rfind("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\r\n", 0),
      0u);
  EXPECT_NE(packet.find("</x:xmpmeta>\r\n<?xpacket end=\"w\"?>"), std::string::npos);
  // The closing instruction is 19 characters long, so nothing, not even a line break, may follow
  // it.
  EXPECT_EQ(packet.substr(packet.size() - 19), "<?xpacket end=\"w\"?>");
  EXPECT_NE(packet.find("x:xmptk=\"XMP Core 5.5.0\""), std::string::npos);
  // The packet's "Z" means UTC: 03:04:05 at +01:00 is 02:04:05 there.
  EXPECT_EQ(metadata->Data().GetValue("xmp:CreateDate"), "2024-01-02T02:04:05.000Z");
  EXPECT_EQ(metadata->Data().GetValue("xmp:ModifyDate"), "");
  EXPECT_EQ(metadata->Data().GetValue("dc:title"), "Titre");
  EXPECT_EQ(metadata->Data().GetValue("dc:creator"), "");  // empty author: no element
  EXPECT_EQ(metadata->Data().GetValue("dc:description"), "Sub");
  EXPECT_EQ(metadata->Data().GetValue("pdf:Keywords"), "k1 k2");
  EXPECT_EQ(metadata->Data().GetValue("dc:format"), "application/pdf");
  // The packet reads back.
  TdxPDFXMLPacket copy;
  ASSERT_TRUE(copy.Load(metadata->Data().Save()));
  EXPECT_EQ(copy.GetValue("dc:title"), "Titre");

  // The metadata stream: /Subtype /XML, uncompressed.
  TNumberingContext context;
  TdxPDFWriterHelper helper(&context, nullptr);
  RefPtr<TdxPDFBase> stream = metadata->CreateWriterObject(helper);
  const std::string syntax = Syntax(stream.get());
  EXPECT_EQ(syntax.rfind("<</Type /Metadata /Subtype /XML /Length ", 0), 0u) << syntax;
  // With no filter the packet stays readable as plain text in the file, which is why the title can
  // be found in the syntax below.
  EXPECT_EQ(syntax.find("Filter"), std::string::npos);
  EXPECT_NE(syntax.find("Titre"), std::string::npos);

  // The /Info dictionary gets the time of the save; texts are written, empty ones are not.
  RefPtr<TdxPDFBase> info = information->CreateWriterObject(helper);
  const std::string written = Syntax(info.get());
  EXPECT_EQ(written.find("/Type"), std::string::npos);
  EXPECT_EQ(written.find("/Author"), std::string::npos);
  EXPECT_NE(written.find("/Title (Titre)"), std::string::npos);
  EXPECT_NE(written.find("/CreationDate (D:"), std::string::npos);
  EXPECT_NE(written.find("/ModDate (D:"), std::string::npos);
  // The write changes the model too: this date was null after loading and now holds the time of
  // the save.
  EXPECT_FALSE(information->ModificationDate().IsNull());
  // The creation date the file gave is kept; only the modification date is the save's.
  EXPECT_NE(written.find("/CreationDate (D:20240102030405+01'00')"), std::string::npos) << written;
}

}  // namespace
