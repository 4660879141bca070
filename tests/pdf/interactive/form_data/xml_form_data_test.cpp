/*
 * Checks the two XML formats, which share one tree but name their entries differently: XFDF puts
 * the full name in an attribute of a field element, while the other format makes it the element's
 * own name. Both are written flat, a child after its parent and not inside it, and the dotted
 * names rebuild the tree on loading. Reading accepts more shapes than are written, such as nested
 * fields. Broken XML and document types end in the reader's one error message.
 */
#include <gtest/gtest.h>

#include <string>

#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/interactive/form_data/form_data_reader.h"
#include "tests/pdf/interactive/form_data/form_data_test_support.h"

namespace {

using FormDataTest::Entries;
using FormDataTest::Load;
using FormDataTest::Save;
using FormDataTest::TEntries;

TEST(XMLFormData, BothFormatsWriteTheirHeadsAndOneElementPerEntry) {
  TdxPDFFormData root;
  // Filling address.city also makes the node address, which has no values and so becomes an empty
  // element. The child is written last because entries go out breadth first.
  FormDataTest::Fill(
      root, {{"address.city", {"Paris"}}, {"first name", {"Ann & <Bo>"}}, {"list", {"a", "b"}}});
  EXPECT_EQ(Save(root, dfXFDF),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<xfdf xmlns=\"http://ns.adobe.com/xfdf/\">\n"
            "  <fields>\n"
            "    <field name=\"address\" />\n"
            "    <field name=\"first name\">\n"
            "      <value>Ann &amp; &lt;Bo&gt;</value>\n"
            "    </field>\n"
            "    <field name=\"list\">\n"
            "      <value>a</value>\n"
            "      <value>b</value>\n"
            "    </field>\n"
            "    <field name=\"address.city\">\n"
            "      <value>Paris</value>\n"
            "    </field>\n"
            "  </fields>\n"
            "</xfdf>\n");
  // An element name cannot hold a space, so "first name" is written as firstname with the full
  // name in xfdf:original. A dot is allowed in XML names, so address.city needs no such attribute.
  EXPECT_EQ(Save(root, dfXML),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<fields xmlns:xfdf=\"http://ns.adobe.com/xfdf-transition/\">\n"
            "  <address />\n"
            "  <firstname xfdf:original=\"first name\">\n"
            "    <value>Ann &amp; &lt;Bo&gt;</value>\n"
            "  </firstname>\n"
            "  <list>\n"
            "    <value>a</value>\n"
            "    <value>b</value>\n"
            "  </list>\n"
            "  <address.city>\n"
            "    <value>Paris</value>\n"
            "  </address.city>\n"
            "</fields>\n");
}

TEST(XMLFormData, BothFormatsReadBackWhatTheyWrite) {
  TdxPDFFormData root;
  // Names no XML element may carry keep their full name beside the element.
  FormDataTest::Fill(root, {{"address.city", {"Paris"}},
                            {"first name", {"Ann"}},
                            {"1st", {"x"}},
                            {"a/b:c(1)", {"y"}},
                            {"\xC3\xA9t\xC3\xA9", {"\xD0\x96"}},
                            {"list", {"a", "b"}},
                            {"empty", {}}});
  for (TdxPDFFormDataFormat format : {dfXFDF, dfXML}) {
    TdxPDFFormData read;
    // Both outputs begin with an XML declaration and are detected as dfXML, so the reader has to
    // tell XFDF from the other format by the content that follows.
    Load(read, Save(root, format));
    // address.city was filled first but is expected last, as it lies one level below the others.
    // The entry without values must come back as a node too.
    EXPECT_EQ(Entries(read), (TEntries{{"address", {}},
                                       {"first name", {"Ann"}},
                                       {"1st", {"x"}},
                                       {"a/b:c(1)", {"y"}},
                                       {"\xC3\xA9t\xC3\xA9", {"\xD0\x96"}},
                                       {"list", {"a", "b"}},
                                       {"empty", {}},
                                       {"address.city", {"Paris"}}}))
        << format;
  }
}

TEST(XMLFormData, FilesOfOtherShapesRead) {
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  // A nested field's name is added to its parent's with a dot. The second f element finds the node
  // of the first and appends to it, giving 1, 2, 3, 4 and not just 3, 4.
  const struct {
    const char* Name;
    std::string Bytes;
    TEntries Expected;
  } cases[] = {
      {"XFDF with nested fields",
       head + "<xfdf xmlns=\"http://ns.adobe.com/xfdf/\"><fields><field name=\"address\">"
              "<field name=\"city\"><value>Paris</value></field></field></fields></xfdf>",
       {{"address", {}}, {"address.city", {"Paris"}}}},
      {"values of any element name, appended to earlier ones",
       head + "<fields><f><a>1</a><b>2</b></f><f><c>3</c><d>4</d></f></fields>",
       {{"f", {"1", "2", "3", "4"}}}},
      {"an element's own text", head + "<fields><f>text</f></fields>", {{"f", {"text"}}}},
      {"the transition attribute",
       head + "<fields xmlns:xfdf=\"http://ns.adobe.com/xfdf-transition/\"><ab "
              "xfdf:original=\"a b\"><value>v</value></ab></fields>",
       {{"a b", {"v"}}}},
      {"another top element", head + "<form><fields><f>1</f></fields></form>", {}},
      {"XFDF without fields", head + "<xfdf><annots/></xfdf>", {}},
  };
  for (const auto& c : cases) {
    TdxPDFFormData root;
    // Well-formed XML without the expected elements is no error: it loads as an empty tree.
    EXPECT_NO_THROW(Load(root, c.Bytes)) << c.Name;
    EXPECT_EQ(Entries(root), c.Expected) << c.Name;
  }
}

TEST(XMLFormData, BrokenXMLAndDocumentTypesFailWithTheOneMessage) {
  const std::string head = "<?xml version=\"1.0\"?>";
  // The first two cases are not well formed. The third is, so there the document type alone is the
  // reason for the error.
  const struct {
    const char* Name;
    std::string Bytes;
  } cases[] = {
      {"unclosed element", head + "<fields><f>"},
      {"mismatched tags", head + "<fields></xfdf>"},
      {"a document type", head + "<!DOCTYPE fields><fields><f>1</f></fields>"},
      {"an external entity", head + "<!DOCTYPE fields [<!ENTITY x SYSTEM "
                                    "\"file:///etc/passwd\">]><fields><f>&x;</f></fields>"},
  };
  for (const auto& c : cases) {
    TdxPDFFormData root;
    try {
      Load(root, c.Bytes);
      ADD_FAILURE() << c.Name << ": no error";
    } catch (const EdxPDFException& error) {
      EXPECT_STREQ(error.what(), TdxPDFFormDataReader::ReadErrorMessage) << c.Name;
    }
    // A failed load must leave no nodes behind, even where, as in the first case, an entry had
    // already been opened before the error.
    EXPECT_EQ(root.Count(), 0) << c.Name;
  }
}

}  // namespace
