// Form data files are outside input: each of these ends at once, holding
// little more than the file, with the reader's one message or a bounded result.
#include <gtest/gtest.h>

#include <string>

#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/interactive/form_data/form_data_reader.h"
#include "pdf/interactive/interactive_limits.h"
#include "tests/pdf/interactive/form_data/form_data_test_support.h"

namespace {

using FormDataTest::Load;

// Passes when the load throws EdxPDFException with exactly the reader's message. An exception of
// another type is not caught here and fails the test by itself.
void ExpectReadError(const std::string& bytes, const char* name) {
  TdxPDFFormData root;
  try {
    Load(root, bytes);
    ADD_FAILURE() << name << ": no error";
  } catch (const EdxPDFException& error) {
    EXPECT_STREQ(error.what(), TdxPDFFormDataReader::ReadErrorMessage) << name;
  }
}

// The field's string makes up nearly the whole file, so length sets the file's size almost
// directly.
std::string OneStringFdf(size_t length) {
  return "%FDF-1.2\n1 0 obj << /FDF << /Fields [<< /T (a) /V (" + std::string(length, 'x') +
         ") >>] >> >> endobj trailer << /Root 1 0 R >>";
}

TEST(FormDataHostile, AnFdfOfTokensThatNeverParseEnds) {
  std::string tokens;
  // Each round adds 11 bytes, about 1.1 MB in all. Work growing with the square of the token count
  // would show as a test that hangs.
  for (int i = 0; i < 100000; ++i) tokens += "@ endobj ) ";
  ExpectReadError("%FDF-1.2\n" + tokens, "tokens without a trailer");
  TdxPDFFormData root;
  // The same noise followed by a proper object and trailer must still load: the reader has to get
  // past the junk, not give up on it.
  Load(root, "%FDF-1.2\n" + tokens +
                 "1 0 obj << /FDF << /Fields [<< /T (a) /V (1) >>] >> >> endobj trailer << /Root 1 "
                 "0 R >>");
  EXPECT_EQ(root.GetItem("a")->Value(), "1");
}

TEST(FormDataHostile, AnFdfOfOneHugeStringIsRefusedBeforeItIsRead) {
  // 100 MB: past the size limit, refused without being parsed.
  ExpectReadError(OneStringFdf(100 << 20), "100 MB");
  // Under the limit the string is read once, in one pass.
  TdxPDFFormData root;
  Load(root, OneStringFdf(8 << 20));
  // The full 8388608 characters must arrive; a smaller size would mean the string was cut.
  EXPECT_EQ(root.GetItem("a")->Value().size(), size_t(8) << 20);
}

TEST(FormDataHostile, DeepNestingFailsInsteadOfRecursing) {
  // 100000 opening brackets: a parser that recursed for each one could exhaust the stack, which no
  // catch block can handle.
  std::string arrays = "%FDF-1.2\n1 0 obj " + std::string(100000, '[') + " endobj trailer";
  ExpectReadError(arrays, "nested arrays");
  std::string kids;
  for (int i = 0; i < 200; ++i) kids += "<< /T (k) /Kids [";
  ExpectReadError(
      "%FDF-1.2\n1 0 obj << /FDF << /Fields [" + kids + "] >> >> endobj trailer << /Root 1 0 R >>",
      "nested kids");
  std::string fields = "<?xml version=\"1.0\"?><xfdf><fields>";
  for (int i = 0; i < 200000; ++i) fields += "<field name=\"f\">";
  // Every element is closed again, so the XML is well formed and the depth alone is left as the
  // reason to refuse it.
  for (int i = 0; i < 200000; ++i) fields += "</field>";
  ExpectReadError(fields + "</fields></xfdf>", "nested XFDF fields");
  // Nested elements that are no fields are one value's content: nothing descends into them.
  std::string values = "<?xml version=\"1.0\"?><fields><f>";
  for (int i = 0; i < 200000; ++i) values += "<v>";
  for (int i = 0; i < 200000; ++i) values += "</v>";
  TdxPDFFormData root;
  Load(root, values + "</f></fields>");
  // The one node is f; the 200000 nested v elements make no nodes of their own.
  EXPECT_EQ(root.Count(), 1);
}

TEST(FormDataHostile, EntitiesAreNeverExpanded) {
  // Each entity holds ten of the one before, so lol9 would expand to 10^9 copies of "lol", about 3
  // GB, from a file of about a kilobyte.
  std::string laughs =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE xfdf [\n<!ENTITY lol \"lol\">\n"
      "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n";
  for (int i = 2; i <= 9; ++i) {
    laughs += "<!ENTITY lol" + std::to_string(i) + " \"";
    for (int j = 0; j < 10; ++j) laughs += "&lol" + std::to_string(i - 1) + ";";
    laughs += "\">\n";
  }
  laughs += "]>\n<xfdf><fields><field name=\"a\"><value>&lol9;</value></field></fields></xfdf>";
  ExpectReadError(laughs, "billion laughs");
}

TEST(FormDataHostile, ManyEntriesStopAtTheNodeLimit) {
  std::string names;
  // Counting from 0 through the limit gives one name more than the limit. The names differ because
  // a repeated name would find its existing node and add nothing to the count.
  for (int64_t i = 0; i <= TdxPDFInteractiveLimits::MaxFormDataNodes; ++i)
    names += std::to_string(i) + "\t";
  ExpectReadError(names + "\r\n1", "text names");
}

}  // namespace
