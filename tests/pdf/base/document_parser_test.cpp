// The file structure reader on hand-made files: header, startxref, tables and
// their repairs, cross-reference streams, raw objects and the repair scan.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pdf/base/containers/custom_repository.h"
#include "pdf/base/objects/encryption_info.h"
#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/parser/document_parser.h"
#include "pdf/base/parser/encrypted_structure_parser.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "platform/stream.h"
#include "tests/support/pdf_file_builder.h"

namespace {

// A parser over a file held in memory, registering into a plain repository.
struct TParsedFile {
  // Parser is built from raw pointers to the other two members, so Repository and Stream must be
  // declared before it. Members are constructed in that order and destroyed in reverse, which lets
  // the parser go while its stream and repository still exist.
  explicit TParsedFile(const std::string& text)
      : Repository(MakeRef<TdxPDFCustomRepository>()),
        Stream(std::make_unique<TMemoryStream>(ToBytes(text))),
        Parser(MakeRef<TdxPDFDocumentParser>(Repository.get(), Stream.get())) {}

  // Gives nullptr both for a number with no entry and for an object that is not a reference, so
  // tests assert on the result before using it. An entry for a compressed object also comes back
  // through here and is cast further to TdxPDFStreamElement.
  TdxPDFReference* Entry(int number) const {
    return dynamic_cast<TdxPDFReference*>(Repository->References().GetItem(number));
  }
  // The chain from startxref, as the load follows it.
  RefPtr<TdxPDFDictionary> ReadChain() {
    // The version itself is dropped. The call has to come first because it measures how far the
    // header lies from the start of the file, and the offsets read afterwards depend on that.
    TdxPDFVersion version;
    Parser->ReadVersion(version);
    return Parser->ReadTrailer(Parser->ReadCrossReferencesOffset());
  }
  // Every slot entry holds its object's header.
  bool AllEntriesValid() const {
    // Free entries and entries for compressed objects are passed over, since they have no header
    // of their own at an offset. An empty repository therefore gives true, so a caller has to
    // check separately that the expected entries exist.
    for (int32_t number : Repository->References().Keys()) {
      auto* entry = Entry(number);
      if (entry && entry->ObjectType() == otIndirectReference && entry->IsSlot() &&
          !Parser->IsValidReference(*entry))
        return false;
    }
    return true;
  }

  RefPtr<TdxPDFCustomRepository> Repository;
  std::unique_ptr<TMemoryStream> Stream;
  RefPtr<TdxPDFDocumentParser> Parser;
};

// The section is left open on purpose of use: each caller can still set junk and then picks a
// table, a stream or a shifted startxref through EndSection.
TPdfFileBuilder ThreeObjects(const std::string& version = "1.4") {
  TPdfFileBuilder builder(version);
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  builder.AddStream(3, "", "stream three");
  return builder;
}

// PositionOffset is minus the number of bytes before the "%PDF-" that was recognised: 100 letters
// of junk give -100, and the extra "%" gives -1. A version above the known range, 2.0, is read as
// v1_7, and text straight after the digits is ignored.
TEST(DocumentParserHeader, VersionsAndJunk) {
  struct {
    std::string Text;
    TdxPDFVersion Version;
    int64_t PositionOffset;
  } cases[] = {
      {"%PDF-1.4\n", v1_4, 0},
      {"%PDF-1.0\r\n", v1_0, 0},
      {"%PDF-2.0\n", v1_7, 0},
      {"%PDF-1.7x\n", v1_7, 0},
      {"%PDF-1.3 and more\n", v1_3, 0},
      {std::string(100, 'j') + "%PDF-1.4\n", v1_4, -100},
      // A header after an extra "%" is still a header.
      {"%%PDF-1.5\n", v1_5, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    TParsedFile file(c.Text + "1 0 obj\nnull\nendobj\n");
    TdxPDFVersion version = v1_0;
    file.Parser->ReadVersion(version);
    EXPECT_EQ(version, c.Version);
    EXPECT_EQ(file.Parser->PositionOffset(), c.PositionOffset);
  }
  // Without a complete "%PDF-" mark the read must throw, whether the file is empty, begins with an
  // object or lacks only the percent sign.
  for (const char* text : {"", "1 0 obj null endobj", "PDF-1.4\n"}) {
    TParsedFile file(text);
    TdxPDFVersion version;
    EXPECT_THROW(file.Parser->ReadVersion(version), EdxPDFAbortException) << text;
  }
}

TEST(DocumentParserStartXRef, TheLastStartXRefCounts) {
  struct {
    std::string Tail;
    int64_t Offset;
  } cases[] = {
      {"startxref\n123\n%%EOF\n", 123},
      {"startxref\r\n123\r\n%%EOF" + std::string(200, ' '), 123},
      {"startxref\n5\n%%EOF\nstartxref\n77\n%%EOF\n", 77},
      // An update whose "%%EOF" was cut off.
      {"startxref\n5\n%%EOF\nstartxref\n77\n", 77},
      {"startxref % a comment\n 456 %%EOF", 456},
      {"startxref\n%%EOF\n", dxPDFUndefinedNumber},
      {"startxref\n1.5\n%%EOF\n", dxPDFUndefinedNumber},
      {"%%EOF\n", dxPDFUndefinedNumber},
  };
  // ReadVersion is not called here, so the expected value is the number just as the file writes
  // it, with no correction for junk.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Tail);
    TParsedFile file("%PDF-1.4\n" + c.Tail);
    EXPECT_EQ(file.Parser->ReadCrossReferencesOffset(), c.Offset);
  }
  // Neither "startxref" nor "%%EOF" is present, and that throws. The last case above has "%%EOF"
  // alone and yields dxPDFUndefinedNumber instead, so callers have to handle both outcomes.
  TParsedFile none("%PDF-1.4\n1 0 obj null endobj\n");
  EXPECT_THROW(none.Parser->ReadCrossReferencesOffset(), EdxPDFAbortException);
}

TEST(DocumentParserTable, EntriesRegisteredWithoutReplacing) {
  TPdfFileBuilder builder = ThreeObjects();
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  TParsedFile file(builder.Text());
  RefPtr<TdxPDFDictionary> trailer = file.ReadChain();
  ASSERT_NE(trailer, nullptr);
  EXPECT_EQ(trailer->GetValue("Root")->Number(), 1);
  ASSERT_NE(file.Entry(0), nullptr);
  EXPECT_TRUE(file.Entry(0)->IsFree());
  for (int number = 1; number <= 3; ++number) {
    ASSERT_NE(file.Entry(number), nullptr);
    EXPECT_TRUE(file.Entry(number)->IsSlot());
    EXPECT_EQ(file.Entry(number)->Offset(), builder.OffsetOf(number));
  }
  // A second read of an older section keeps what the newer one registered.
  file.Repository->Add(2, new TdxPDFReference(2, 0, 999, false, true), true);
  // Sections are read from the newest to the oldest, so the first entry registered for a number
  // has to win. 999 is not where object 2 lies; if this read replaced entries, the true offset
  // would show up in the check below.
  file.Parser->ReadTrailer(file.Parser->ReadCrossReferencesOffset());
  EXPECT_EQ(file.Entry(2)->Offset(), 999);
}

// The junk is 100 letters and a line feed, 101 bytes, while the builder counts offsets from the
// header. A written offset n must be stored as n - PositionOffset, which is n - (-101) = n + 101.
TEST(DocumentParserTable, JunkBeforeTheHeaderMovesEveryOffset) {
  TPdfFileBuilder builder = ThreeObjects();
  builder.SetJunk(std::string(100, 'x') + "\n");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  TParsedFile file(builder.Text());
  ASSERT_NE(file.ReadChain(), nullptr);
  EXPECT_EQ(file.Parser->PositionOffset(), -101);
  for (int number = 1; number <= 3; ++number)
    EXPECT_EQ(file.Entry(number)->Offset(), builder.OffsetOf(number) + 101);
  EXPECT_TRUE(file.AllEntriesValid());
}

TEST(DocumentParserTable, StartXRefTooSmallFindsTheTableAhead) {
  // Twenty bytes put in after the header make every written offset 20 too small.
  TPdfFileBuilder builder = ThreeObjects();
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  std::string text = builder.Text();
  // The inserted comment is 1 + 18 + 1 = 20 bytes and goes in after the first line. The header
  // stays at byte 0, so ReadVersion sees no shift; it only shows when startxref points 20 bytes
  // short of the table.
  text.insert(text.find('\n') + 1, "%" + std::string(18, 'i') + "\n");
  TParsedFile file(text);
  ASSERT_NE(file.ReadChain(), nullptr);
  // The distance between the written and the found table position becomes the offset correction,
  // and the table's entries are then moved by the same 20 bytes.
  EXPECT_EQ(file.Parser->PositionOffset(), -20);
  EXPECT_EQ(file.Entry(3)->Offset(), builder.OffsetOf(3) + 20);
  EXPECT_TRUE(file.AllEntriesValid());
}

TEST(DocumentParserTable, StartXRefTooLargeFindsTheTableBehind) {
  // A comment of 20 bytes after the header is cut out: every offset written is 20 too large.
  TPdfFileBuilder builder("1.4");
  builder.AddRaw("%" + std::string(18, 'c') + "\n");
  builder.AddObject(1, "<< /Type /Catalog >>");
  builder.AddObject(2, "(two)");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  std::string text = builder.Text();
  // Removing exactly the 20 bytes added above moves both objects and the table back while the
  // written numbers stay. The correction is now positive, and each entry is stored as its written
  // offset minus 20.
  text.erase(text.find("%ccc"), 20);
  TParsedFile file(text);
  ASSERT_NE(file.ReadChain(), nullptr);
  EXPECT_EQ(file.Parser->PositionOffset(), 20);
  EXPECT_EQ(file.Entry(1)->Offset(), builder.OffsetOf(1) - 20);
  EXPECT_TRUE(file.AllEntriesValid());

  // Only startxref is wrong: the table is still found; its entries are checked when read.
  TPdfFileBuilder shifted = ThreeObjects();
  // The reader meets the same miss of 20 bytes as before, although no object has moved. Only the
  // trailer is checked here, not the offsets of the entries.
  shifted.EndSection({.TrailerEntries = "/Root 1 0 R", .StartXRefShift = 20});
  TParsedFile second(shifted.Text());
  RefPtr<TdxPDFDictionary> trailer = second.ReadChain();
  ASSERT_NE(trailer, nullptr);
  EXPECT_TRUE(trailer->Contains("Root"));
}

TEST(DocumentParserTable, EntryLineEndsAndTheObjectZeroFix) {
  // The header line takes 9 bytes and the first object 21, so the objects start at bytes 9 and 30,
  // and the table that is appended starts at byte 51, which is objects.size().
  const std::string objects = "%PDF-1.4\n1 0 obj\n(one)\nendobj\n2 0 obj\n(two)\nendobj\n";
  const std::string one = std::to_string(objects.find("1 0 obj"));
  const std::string two = std::to_string(objects.find("2 0 obj"));
  // Table rows need offsets of ten digits: "9" becomes "0000000009". The argument must not be
  // longer than ten characters, because the subtraction is unsigned.
  auto pad = [](const std::string& n) { return std::string(10 - n.size(), '0') + n; };
  struct {
    std::string Name;
    std::string Table;
  } cases[] = {
      {"CR LF", "xref\r\n0 3\r\n0000000000 65535 f\r\n" + pad(one) + " 00000 n\r\n" + pad(two) +
                    " 00000 n\r\n"},
      {"single LF",
       "xref\n0 3\n0000000000 65535 f\n" + pad(one) + " 00000 n\n" + pad(two) + " 00000 n\n"},
      {"lone CR",
       "xref\r0 3\r0000000000 65535 f\r" + pad(one) + " 00000 n\r" + pad(two) + " 00000 n\r"},
      {"numbered from 1",
       "xref\n1 3\n0000000000 65535 f \n" + pad(one) + " 00000 n \n" + pad(two) + " 00000 n \n"},
  };
  // The first three tables have rows of 20, 19 and 19 bytes, so a reader that steps by a fixed 20
  // bytes would lose its place in two of them. The last has full rows but a wrong first number.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string text = objects + c.Table + "trailer\n<< /Root 1 0 R >>\nstartxref\n" +
                       std::to_string(objects.size()) + "\n%%EOF\n";
    TParsedFile file(text);
    ASSERT_NE(file.ReadChain(), nullptr);
    ASSERT_NE(file.Entry(0), nullptr);
    EXPECT_TRUE(file.Entry(0)->IsFree());
    ASSERT_NE(file.Entry(1), nullptr);
    EXPECT_EQ(file.Entry(1)->Offset(), std::stoll(one));
    ASSERT_NE(file.Entry(2), nullptr);
    EXPECT_EQ(file.Entry(2)->Offset(), std::stoll(two));
    // In the table headed "1 3" the free row with generation 65535 comes first, which marks it as
    // object 0. Taken literally, the numbering would put object 1's row at 2 and object 2's row at
    // 3; the missing entry 3 shows that the rows were moved down by one.
    EXPECT_EQ(file.Entry(3), nullptr);
  }
}

TEST(DocumentParserTable, TrailerBelongsToItsTable) {
  // The table starts at byte 30, after the 9 bytes of the header and the 21 of object 1, so
  // startxref is right and only the trailer is lacking.
  std::string text =
      "%PDF-1.4\n1 0 obj\n(one)\nendobj\nxref\n0 2\n0000000000 65535 f \n0000000009 00000 n \n"
      "startxref\n30\n%%EOF\n";
  TParsedFile file(text);
  // A table without a trailer gives a null dictionary rather than an exception, and its rows stay
  // registered. Callers have to test the result before asking for /Root.
  EXPECT_EQ(file.ReadChain(), nullptr);
  EXPECT_NE(file.Entry(1), nullptr);
}

TEST(DocumentParserTable, MalformedEntryMeansNoTable) {
  const std::string head = "%PDF-1.4\n1 0 obj\n(one)\nendobj\nxref\n";
  const std::string tail = "trailer\n<< /Root 1 0 R >>\nstartxref\n30\n%%EOF\n";
  // In all three the startxref of 30 points exactly at "xref", so the failure comes from the rows
  // and not from a search for the table.
  for (const std::string& rows : {
           // an offset of eight digits
           std::string("0 2\n0000000000 65535 f \n00000009 00000 n \n"),
           // a count one short: the row after it is no subsection header
           std::string("0 1\n0000000000 65535 f \n0000000009 00000 n \n"),
           std::string("0 1\n0000000000 65535 f \n0000000009 00000 n\r\n"),
       }) {
    SCOPED_TRACE(rows);
    TParsedFile file(head + rows + tail);
    // Not a table, and no cross-reference stream where "xref" stands either.
    EXPECT_THROW(file.ReadChain(), EdxPDFAbortException);
  }
  // Subsections one after another still read.
  TParsedFile file(head + "0 1\n0000000000 65535 f \n1 1\n0000000009 00000 n \n" + tail);
  // This has the same two rows as the rejected tables with a count of 1. The added "1 1" line
  // announces the second row, and that is enough to make the table valid.
  EXPECT_NE(file.ReadChain(), nullptr);
  EXPECT_NE(file.Entry(1), nullptr);
}

// Builds a file whose only object is the cross-reference stream, at byte 9. The rows go in
// unfiltered and /Length is taken from their size, so binary rows with zero bytes keep their full
// length. The caller supplies /W and the choice of /Size or /Index.
std::string CrossReferenceStream(const std::string& entries, const std::string& rows) {
  std::string head = "%PDF-1.5\n";
  std::string object = "1 0 obj\n<< /Type /XRef /Length " + std::to_string(rows.size()) + " " +
                       entries + " >>\nstream\n" + rows + "\nendstream\nendobj\n";
  return head + object + "startxref\n" + std::to_string(head.size()) + "\n%%EOF\n";
}

TEST(DocumentParserStream, RowsWidthsAndSubsections) {
  // Three rows of four bytes: free, at offset 9 (generation 0), in object stream 7 at index 2.
  std::string rows(
      "\x00\x00\x00\x00"
      "\x01\x00\x09\x00"
      "\x02\x00\x07\x02",
      12);
  // /W [1 2 1] splits each row into a type byte, a two-byte number with the high byte first and
  // one last byte. Row 01 00 09 00 is type 1, offset 9, generation 0; row 02 00 07 02 is type 2,
  // container 7, index 2.
  TParsedFile file(CrossReferenceStream("/W [1 2 1] /Size 3", rows));
  RefPtr<TdxPDFDictionary> trailer = file.ReadChain();
  ASSERT_NE(trailer, nullptr);
  EXPECT_TRUE(file.Entry(0)->IsFree());
  EXPECT_TRUE(file.Entry(1)->IsSlot());
  EXPECT_EQ(file.Entry(1)->Offset(), 9);
  auto* element = dynamic_cast<TdxPDFStreamElement*>(file.Entry(2));
  ASSERT_NE(element, nullptr);
  // Number() of a stream element is that of the object stream holding it, not of the object
  // itself: entry 2 answers 7.
  EXPECT_EQ(element->Number(), 7);
  EXPECT_EQ(element->Index(), 2);

  struct {
    std::string Entries;
    int Registered;
  } cases[] = {
      {"/W [1 2 1] /Index [0 5 10]", 0},  // an odd /Index: no subsections at all
      {"/W [1 2 1] /Index [5 2]", 2},
      {"/W [0 2 1] /Size 3", 3},  // no type field: every row is type 1
      {"/W [1 9 1] /Size 3", 0},  // wider than any offset this reader knows
      {"/W [0 0 0] /Size 2000000000", 0},
  };
  // The same 12 bytes are cut up anew by each /W. With [0 2 1] a row has 3 bytes, so /Size 3 uses
  // 9 of them. With /Index [5 2] the first two rows register as objects 5 and 6.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Entries);
    TParsedFile other(CrossReferenceStream(c.Entries, rows));
    // Widths or subsections that cannot be used cost only the entries: the dictionary still comes
    // back. With all widths zero a row consumes no data, so the end of the data cannot stop a loop
    // over 2,000,000,000 rows.
    EXPECT_NE(other.ReadChain(), nullptr);
    EXPECT_EQ(other.Repository->References().Count(), c.Registered);
  }
}

TEST(DocumentParserStream, FailuresOfRows) {
  std::string rows("\x01\x00\x09\x00", 4);
  // /Size 3 asks for 12 bytes and the stream has 4. The first row is complete and registers object
  // 0 before the missing second row throws.
  TParsedFile truncated(CrossReferenceStream("/W [1 2 1] /Size 3", rows));
  EXPECT_THROW(truncated.ReadChain(), EdxPDFException);
  // The rows read before the end stay.
  EXPECT_NE(truncated.Entry(0), nullptr);
  // The number of rows must come from /Size or /Index. The /Index [5 2] case in the test above has
  // no /Size and still reads; here both are absent.
  TParsedFile noSize(CrossReferenceStream("/W [1 2 1]", rows));
  EXPECT_THROW(noSize.ReadChain(), EdxPDFAbortException);
  // A huge /Size ends with the data.
  TParsedFile huge(CrossReferenceStream("/W [1 2 1] /Size 2000000000", rows));
  EXPECT_THROW(huge.ReadChain(), EdxPDFException);
  // Only one row exists, so room for entries must grow with the rows really read. Reserving by
  // /Size would take space for two billion before the failure.
  EXPECT_LT(huge.Repository->References().FlatCapacity(), 10000u);
  // 200,000 rows of an unknown type register nothing and keep no room.
  TParsedFile unknown(CrossReferenceStream("/W [1 0 0] /Size 200000", std::string(200000, '\x07')));
  EXPECT_NE(unknown.ReadChain(), nullptr);
  EXPECT_EQ(unknown.Repository->References().Count(), 0);
  EXPECT_LT(unknown.Repository->References().FlatCapacity(), 10000u);
}

TEST(DocumentParserStream, JunkBeforeTheHeaderWithCrossReferenceStreams) {
  // With 77 bytes of junk an offset may count from the header or from the start of the file.
  // Adding 77 is right for the first kind and spoils the second, so the reader has to tell them
  // apart.
  for (bool countJunk : {false, true}) {
    SCOPED_TRACE(countJunk ? "offsets count the junk" : "offsets count from the header");
    TPdfFileBuilder builder = ThreeObjects("1.5");
    builder.SetJunk(std::string(77, 'j'));
    builder.EndSection({.Kind = TPdfFileBuilder::skStream,
                        .TrailerEntries = "/Root 1 0 R",
                        .CountJunk = countJunk});
    TParsedFile file(builder.Text());
    RefPtr<TdxPDFDictionary> trailer = file.ReadChain();
    ASSERT_NE(trailer, nullptr);
    EXPECT_TRUE(trailer->Contains("Root"));
    for (int number = 1; number <= 3; ++number) ASSERT_NE(file.Entry(number), nullptr);
    // This is the check that decides: an entry wrongly moved by 77 bytes would not find its
    // object's header.
    EXPECT_TRUE(file.AllEntriesValid());
  }
}

TEST(DocumentParserStream, HybridFilesReadTheHiddenStream) {
  // Objects 2 and 4 live inside object stream 3 and are described by the hidden stream. When the
  // table also lists them as free, those rows must not block the stream's entries, even though
  // registered entries are otherwise kept.
  for (bool freeEntries : {false, true}) {
    SCOPED_TRACE(freeEntries ? "compressed objects free in the table" : "left out of the table");
    TPdfFileBuilder builder("1.5");
    builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.AddObjectStream(3, {{2, "<< /Type /Pages /Kids [] /Count 0 >>"}, {4, "(four)"}});
    builder.AddObject(5, "(five)");
    builder.EndSection({.Kind = TPdfFileBuilder::skHybrid,
                        .TrailerEntries = "/Root 1 0 R",
                        .HybridFreeEntries = freeEntries});
    TParsedFile file(builder.Text());
    ASSERT_NE(file.ReadChain(), nullptr);
    for (int number : {2, 4}) {
      auto* element = dynamic_cast<TdxPDFStreamElement*>(file.Entry(number));
      ASSERT_NE(element, nullptr) << number;
      EXPECT_EQ(element->Number(), 3);
    }
    EXPECT_EQ(file.Entry(5)->Offset(), builder.OffsetOf(5));
  }
}

TEST(DocumentParserObjects, HeadersAndRawData) {
  std::string text =
      "%PDF-1.4\n"
      "1 0 obj\n<< /A 1 >>\nendobj\n"
      "2 0 obj\n<< /Length 30 >>\nstream\nembedded: 9 0 obj (x) endobj\n\nendstream\nendobj\n"
      "3 0 obj\n(no end)\n"
      "4 1 obj\n(four)\nendobj\n";
  TParsedFile file(text);
  int32_t number = 0, generation = 0;
  TBytes data;
  // The data runs from just after "obj" up to "endobj", line breaks included, and the number and
  // generation are filled in from the header that was read.
  file.Parser->ReadObjectData(number, generation, data, text.find("1 0 obj"));
  EXPECT_EQ(BytesToString(data), "\n<< /A 1 >>\n");
  // Another object's header inside the data: its "endobj" does not end this one.
  file.Parser->ReadObjectData(number, generation, data, text.find("2 0 obj"));
  EXPECT_NE(BytesToString(data).find("endstream"), std::string::npos);
  // No "endobj" of its own: the data stops where the next header begins.
  file.Parser->ReadObjectData(number, generation, data, text.find("3 0 obj"));
  EXPECT_EQ(BytesToString(data), "\n(no end)\n");
  file.Parser->ReadObjectData(number, generation, data, text.find("4 1 obj"));
  EXPECT_EQ(number, 4);
  EXPECT_EQ(generation, 1);

  EXPECT_TRUE(file.Parser->IsValidReference(TdxPDFReference(4, 1, text.find("4 1 obj"))));
  // Number, generation and offset must all agree with the header found there. An offset far beyond
  // the end of the file answers false and does not throw, so damaged entries can be tested freely.
  EXPECT_FALSE(file.Parser->IsValidReference(TdxPDFReference(4, 0, text.find("4 1 obj"))));
  EXPECT_FALSE(file.Parser->IsValidReference(TdxPDFReference(3, 0, text.find("4 1 obj"))));
  EXPECT_FALSE(file.Parser->IsValidReference(TdxPDFReference(1, 0, 1 << 30)));
  // Reading is stricter than the check above: a position that holds no object header throws.
  EXPECT_THROW(file.Parser->ReadObjectData(number, generation, data, text.find("(no end)")),
               EdxPDFAbortException);

  RefPtr<TdxPDFBase> object = file.Parser->ReadObject(text.find("4 1 obj"));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->Number(), 4);
  EXPECT_EQ(object->Generation(), 1);
}

TEST(DocumentParserObjects, TheNewestHeaderOfAnObjectIsFound) {
  std::string text =
      "%PDF-1.4\n7 0 obj\n(old)\nendobj\n\r7 0 obj\n(new)\nendobj\n8 0 obj (eight) endobj\n"
      "x 9 0 obj (nine) endobj\n";
  TParsedFile file(text);
  int64_t offset = 0;
  ASSERT_TRUE(file.Parser->TryFindObjectOffset(7, 0, offset));
  // Object 7 occurs twice, and the later copy in the file counts as the newest. Its header follows
  // a line feed and a carriage return, which still leaves it at the beginning of a line.
  EXPECT_EQ(offset, static_cast<int64_t>(text.rfind("7 0 obj")));
  ASSERT_TRUE(file.Parser->TryFindObjectOffset(8, 0, offset));
  // The generation is part of the search: 7 0 exists, 7 1 does not.
  EXPECT_FALSE(file.Parser->TryFindObjectOffset(7, 1, offset));
  // A header that does not begin a line is not looked for.
  EXPECT_FALSE(file.Parser->TryFindObjectOffset(9, 0, offset));
}

TEST(DocumentParserRepair, TheScanRegistersEveryObject) {
  std::string text =
      "%PDF-1.4\n"
      "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
      "2 0 obj\n<< /Type /Pages >>\n"                                      // no endobj
      "3 0 obj\n<< /Length 5 >>\nstream\nhello\nendstream\n"               // no endobj
      "xref\n0 1\ngarbage that is no table\ntrailer\n<< /Root 1 0 R >>\n"  // no %%EOF
      "4 0 obj\n(four)\nendobj\n"
      // lines that hold no header, then one with a comment inside
      "endobj\nendstream\n0000000000 65535 f \n12 x\n1.5.0 0 obj\n"
      "7 % note\n0 obj\n(seven)\nendobj\n"
      "1 0 obj\n<< /Type /Catalog /Version /1.7 >>\nendobj\n"  // a newer revision
      "startxref\nnot a number\n"
      "5 0 obj\n<< /Type /ObjStm /N 0 /First 0 /Length 0 >>\nstream\n\nendstream\nendobj\n"
      "6 0 obj\n<< /Type /XRef /W [1 1 1] /Length 0 >>\nstream\n\nendstream\nendobj\n";
  TParsedFile file(text);
  // Neither the version nor startxref is read first, so the scan has to work from the bytes alone.
  file.Parser->FindObjects();
  for (int number = 1; number <= 7; ++number) ASSERT_NE(file.Entry(number), nullptr) << number;
  // A comment between the number and the generation does not break a header, and the offset is
  // that of the number before the comment.
  EXPECT_EQ(file.Entry(7)->Offset(), static_cast<int64_t>(text.find("7 % note")));
  // Object 1 appears twice; in a scan the copy further on in the file replaces the earlier one.
  // That is the reverse of reading the chain, which meets the newest section first.
  EXPECT_EQ(file.Entry(1)->Offset(), static_cast<int64_t>(text.rfind("1 0 obj")));
  EXPECT_EQ(file.Entry(2)->Offset(), static_cast<int64_t>(text.find("2 0 obj")));
  EXPECT_EQ(file.Entry(3)->Offset(), static_cast<int64_t>(text.find("3 0 obj")));
  // The trailer search starts after the last table.
  EXPECT_EQ(file.Parser->Position(), static_cast<int64_t>(text.find("xref") + 4));
  // Object 5 is listed because its /Type is /ObjStm. The cross-reference stream, object 6, is kept
  // out of this list and is reached through the call below.
  ASSERT_EQ(file.Parser->ScannedObjectStreams().size(), 1u);
  EXPECT_EQ(file.Parser->ScannedObjectStreams()[0].Number, 5);
  RefPtr<TdxPDFDictionary> last = file.Parser->ReadLastCrossReferenceStreamDictionary();
  ASSERT_NE(last, nullptr);
  EXPECT_TRUE(last->Contains("W"));
}

TEST(DocumentParserRepair, SlotsOfObjectsWithoutEndobj) {
  std::string text =
      "%PDF-1.4\n1 0 obj\n<< /Length 3 >>\nstream\nabc\nendstream\n2 0 obj (two) endobj\n";
  TParsedFile file(text);
  RefPtr<TdxPDFReference> slot = file.Parser->ReadObjectSlot(text.find("1 0 obj"));
  EXPECT_EQ(slot->Number(), 1);
  // With no "endobj" the slot ends right after the nine letters of "endstream". Stopping there
  // leaves the header of object 2 unread, so a scan can go on with it.
  EXPECT_EQ(file.Parser->Position(), static_cast<int64_t>(text.find("endstream") + 9));
  EXPECT_THROW(file.Parser->ReadObjectSlot(text.find("abc")), EdxPDFAbortException);
  EXPECT_THROW(file.Parser->ReadObjectSlot(text.find("(two)")), EdxPDFAbortException);
}

// Strings are encrypted by adding the object number and generation to every byte.
class TShiftEncryption : public IdxPDFEncryptionInfo {
 public:
  // Exact inverse of Encrypt. The cast keeps the low eight bits, so values that wrap on the way up
  // wrap back on the way down.
  TBytes Decrypt(const TBytes& data, int32_t number, int32_t generation) override {
    TBytes out = data;
    for (auto& b : out) b = static_cast<uint8_t>(b - number - generation);
    return out;
  }
  TBytes Encrypt(const TBytes& data, int32_t number, int32_t generation) override {
    TBytes out = data;
    for (auto& b : out) b = static_cast<uint8_t>(b + number + generation);
    return out;
  }
};

class TEncryptedRepository : public TdxPDFCustomRepository {
 public:
  // Hands out the address of a member, so the pointer is good only while the repository lives. The
  // stream check below compares against this same address.
  IdxPDFEncryptionInfo* GetEncryptionInfo() override { return &FEncryption; }
  TShiftEncryption FEncryption;
};

TEST(EncryptedStructureParser, StringsDecryptedForTheirObject) {
  auto repository = MakeRef<TEncryptedRepository>();
  // For object 5, generation 1 every byte grows by 6, turning "Secret" into "Ykixkz". The result
  // has no parenthesis or backslash, so it can stand in a literal string without escapes.
  std::string secret = BytesToString(repository->FEncryption.Encrypt(ToBytes("Secret"), 5, 1));
  std::string hex;
  for (uint8_t b : ToBytes(secret)) {
    char pair[3];
    // Two digits and the terminating zero fill the three characters exactly; an unsigned byte
    // cannot need more than two hex digits.
    std::snprintf(pair, sizeof pair, "%02X", b);
    hex += pair;
  }
  std::string text = "<< /Title (" + secret + ") /Hex <" + hex + "> /Name /Plain " + "/Kids [(" +
                     secret + ")] /Length 4 >>\nstream\nDATA\nendstream";
  // The text has no object header, so the 5 and 1 given here are the parser's only source for the
  // key. They must match the numbers used for encrypting.
  auto parser = MakeRef<TdxPDFEncryptedStructureParser>(repository.get(), 5, 1);
  RefPtr<TdxPDFBase> object = parser->ReadObject(ToBytes(text), 0);
  auto* stream = PDFCast<TdxPDFStream>(object.get());
  ASSERT_NE(stream, nullptr);
  TdxPDFDictionary* dictionary = stream->Dictionary();
  EXPECT_EQ(PDFCast<TdxPDFString>(dictionary->GetValue("Title"))->Value(), "Secret");
  EXPECT_EQ(PDFCast<TdxPDFString>(dictionary->GetValue("Hex"))->Value(), "Secret");
  // Names are not encrypted, so this one must come through unchanged. Decrypting it as well would
  // lower each letter by 6.
  EXPECT_EQ(PDFCast<TdxPDFName>(dictionary->GetValue("Name"))->Value(), "Plain");
  // The string nested in the array shows that the object's numbers are carried down into
  // containers.
  EXPECT_EQ(PDFCast<TdxPDFString>(dictionary->GetArray("Kids")->GetElement(0))->Value(), "Secret");
  // Streams keep their data and decrypt it when decoded.
  EXPECT_EQ(stream->EncryptionInfo(), &repository->FEncryption);
  EXPECT_EQ(BytesToString(stream->Data().ToBytes()), "DATA");

  // The plain parser of the same repository leaves strings as they are.
  auto plain = MakeRef<TdxPDFStructureParser>(repository.get());
  RefPtr<TdxPDFBase> raw = plain->ReadObject(ToBytes("(" + secret + ")"), 0);
  // The repository does offer encryption info, yet the text stays "Ykixkz": decryption of strings
  // belongs to the encrypted parser and not to the repository.
  EXPECT_EQ(PDFCast<TdxPDFString>(raw.get())->Value(), secret);
}

}  // namespace
