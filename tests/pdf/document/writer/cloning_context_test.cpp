// Copying pages between documents (Append, Pages().Insert): what is shared is
// copied once, images of a document copied into itself are shared, clashing
// field names are renamed, a copy that fails leaves the target as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/destination.h"
#include "pdf/document/model/name_tree.h"
#include "pdf/document/model/outline.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/writer/cloning_context.h"
#include "platform/stream.h"
#include "platform/temporary_folder.h"
#include "tests/pdf/document/document_test_support.h"
#include "tests/support/process.h"

namespace {

// count pages whose content is "(<prefix><index>) Tj", sharing one font.
std::string TextPagesFile(const std::string& prefix, int count, const std::string& extra = {}) {
  // Page i is object 10 + 2i and its content 11 + 2i, so page 1 takes 12 and 13. Numbers 1 to 3
  // are the catalog, the page tree and the font.
  std::map<int, std::string> objects;
  std::string kids;
  for (int i = 0; i < count; ++i) {
    objects[10 + 2 * i] =
        "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(11 + 2 * i) + " 0 R >>";
    objects[11 + 2 * i] = "stream:(" + prefix + std::to_string(i) + ") Tj";
    kids += std::to_string(10 + 2 * i) + " 0 R ";
  }
  // The extra text lands inside the catalog dictionary, so it has to be whole key and value pairs.
  objects[1] = "<< /Type /Catalog /Pages 2 0 R " + extra + " >>";
  // The media box and the resources stand on the tree node and not on the pages, so a copied page
  // keeps them only if the copy gathers inherited attributes.
  objects[2] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) +
               " /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> >>";
  objects[3] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
  return MakeFile(objects);
}

// Gives the parsed commands written out again, not the raw bytes, which is why the expected texts
// end in a space: "(T0) Tj" comes back as "(T0) Tj ".
std::vector<std::string> PageTexts(const TdxPDFDocument& document) {
  std::vector<std::string> texts;
  TdxPDFPageList* pages = document.Catalog()->Pages();
  for (int i = 0; i < pages->Count(); ++i)
    texts.push_back(BytesToString(pages->GetPage(i)->GetPageData()->CommandsData()));
  return texts;
}

// Gives null when the resources, the fonts or F1 are not there. Callers compare the pointers to
// tell a shared font from a copied one.
TdxPDFDictionary* FontOf(TdxPDFPage* page) {
  TdxPDFDictionary* resources = page->GetResources();
  TdxPDFDictionary* fonts = resources ? resources->GetDictionary("Font") : nullptr;
  return fonts ? fonts->GetDictionary("F1") : nullptr;
}

// A round trip through memory, showing that a result can be written and read again. It sets no
// password handler, so the encrypted test below saves and reloads by itself.
std::unique_ptr<TdxPDFDocument> SaveAndLoad(TdxPDFDocument& document) {
  TMemoryStream stream;
  document.SaveToStream(stream);
  auto copy = std::make_unique<TdxPDFDocument>();
  copy->LoadFromStream(stream);
  return copy;
}

TEST(CloningContext, AppendCopiesThePagesAndWhatTheyShareOnce) {
  auto target = LoadDocument(TextPagesFile("T", 1));
  auto source = LoadDocument(TextPagesFile("S", 2));
  TDocumentEvents events(*target);
  target->Append(*source);
  EXPECT_EQ(PageTexts(*target), (std::vector<std::string>{"(T0) Tj ", "(S0) Tj ", "(S1) Tj "}));
  // Two pages were copied, but listeners hear of one change for the whole call.
  EXPECT_EQ(events.Changes.size(), 1u);
  EXPECT_TRUE(target->Modified());
  TdxPDFPageList* pages = target->Catalog()->Pages();
  // The font both pages use is one copy; the copied pages carry their inherited attributes.
  ASSERT_NE(FontOf(pages->GetPage(1)), nullptr);
  // The copies share one font, and it is not the target's own, although both are Helvetica:
  // sharing goes by object, not by equal content.
  EXPECT_EQ(FontOf(pages->GetPage(1)), FontOf(pages->GetPage(2)));
  EXPECT_NE(FontOf(pages->GetPage(1)), FontOf(pages->GetPage(0)));
  EXPECT_EQ(FontOf(pages->GetPage(1))->GetString("BaseFont"), "Helvetica");
  // The rectangle is given as left, top, right, bottom, so [0 0 612 792] becomes (0, 792, 612, 0).
  EXPECT_EQ(pages->GetPage(2)->GetMediaBox(), TdxRectF(0, 792, 612, 0));
  // The source is untouched; the result saves and reads back.
  EXPECT_EQ(PageTexts(*source), (std::vector<std::string>{"(S0) Tj ", "(S1) Tj "}));
  auto saved = SaveAndLoad(*target);
  EXPECT_EQ(PageTexts(*saved), PageTexts(*target));
}

TEST(CloningContext, InsertPutsThePagesAtTheIndexInTheOrderGiven) {
  auto target = LoadDocument(TextPagesFile("T", 5));
  auto source = LoadDocument(TextPagesFile("S", 4));
  // The indexes are neither sorted nor contiguous; the pages have to arrive as S3, S0, S2 from
  // position 1 on.
  target->Pages().Insert(1, *source, std::vector<int>{3, 0, 2});
  EXPECT_EQ(PageTexts(*target),
            (std::vector<std::string>{"(T0) Tj ", "(S3) Tj ", "(S0) Tj ", "(S2) Tj ", "(T1) Tj ",
                                      "(T2) Tj ", "(T3) Tj ", "(T4) Tj "}));
  // Past the end: appended.
  target->Pages().Insert(100, *source, 1);
  EXPECT_EQ(PageTexts(*target).back(), "(S1) Tj ");
  // A wrong index copies nothing.
  const std::vector<int32_t> numbers = target->Repository()->ObjectNumbers();
  // Index 0 is valid and 9 is not, as the source has four pages. The list has to be checked before
  // the first copy, or page 0 would already be in the target.
  EXPECT_THROW(target->Pages().Insert(0, *source, std::vector<int>{0, 9}), std::out_of_range);
  EXPECT_EQ(target->Repository()->ObjectNumbers(), numbers);
  // Five pages of its own, three inserted and one appended; the failed call added none.
  EXPECT_EQ(target->PageCount(), 9);
}

TEST(CloningContext, LinksGoToCopiedPagesOrNowhere) {
  auto target = LoadDocument(TextPagesFile("T", 1));
  // Two pages whose links point at each other, and whose annotations name their own page in /P.
  auto source = LoadDocument(MakeFile({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 10 10] >>"},
      {3, "<< /Type /Page /Annots [5 0 R] >>"},
      {4, "<< /Type /Page /Annots [6 0 R] >>"},
      {5, "<< /Subtype /Link /Rect [0 0 1 1] /Dest [4 0 R /Fit] /P 3 0 R >>"},
      {6, "<< /Subtype /Link /Rect [0 0 1 1] /Dest [3 0 R /Fit] /P 4 0 R >>"},
  }));
  // Only the first page: its link to the second goes nowhere, its /P to its copy.
  target->Pages().Add(*source, 0);
  TdxPDFPage* copy = target->Catalog()->Pages()->GetPage(1);
  TdxPDFDictionary* link = copy->GetPageData()->Annotations().at(0).get();
  // Page 4 was not copied. The destination keeps its array, with null where the page was, instead
  // of a number that would mean some other object in the target.
  EXPECT_EQ(link->GetArray("Dest")->GetElement(0)->ObjectType(), otNull);
  EXPECT_EQ(link->GetValue("P")->Number(), copy->Number());
  // Within one document a link to a page that is not copied still goes to it.
  source->Pages().Add(*source, 0);
  TdxPDFPage* own = source->Catalog()->Pages()->GetPage(2);
  link = own->GetPageData()->Annotations().at(0).get();
  // Object 4 is valid in the same document, so the link keeps it, while /P below still moves to
  // the new page.
  EXPECT_EQ(link->GetArray("Dest")->GetElement(0)->Number(), 4);
  EXPECT_EQ(link->GetValue("P")->Number(), own->Number());
}

TEST(CloningContext, ADocumentCopiedIntoItselfSharesItsImages) {
  auto document = LoadDocument(MakeFile({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 10 10] >>"},
      {3,
       "<< /Type /Page /Contents 4 0 R /Resources << /XObject << /Im1 5 0 R >> "
       "/Font << /F1 6 0 R >> >> >>"},
      {4, "stream:/Im1 Do"},
      {5,
       "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
       "/ColorSpace /DeviceGray /Length 1 >>\nstream\n\x80\nendstream"},
      {6, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"},
  }));
  // Source and target are one document whose page list grows during the call; exactly one page has
  // to be added.
  document->Append(*document);
  ASSERT_EQ(document->PageCount(), 2);
  TdxPDFPage* copy = document->Catalog()->Pages()->GetPage(1);
  TdxPDFDictionary* resources = copy->GetResources();
  // The copy refers to image object 5 itself, while the font next to it gets a new number: only
  // the image is shared.
  EXPECT_EQ(resources->GetDictionary("XObject")->GetValue("Im1")->Number(), 5);
  EXPECT_NE(resources->GetDictionary("Font")->GetValue("F1")->Number(), 6);
  auto saved = SaveAndLoad(*document);
  EXPECT_EQ(PageTexts(*saved), (std::vector<std::string>{"/Im1 Do ", "/Im1 Do "}));
}

// A reference past the document's last object points at nothing; the copies
// made while a document is copied into itself take such numbers, and must not
// be mistaken for the source's objects (each copy copied again, without end).
TEST(CloningContext, ACopyIntoItselfLeavesDanglingReferencesDangling) {
  // The highest object is 7, while the resources refer to 9, 10 and 11, which do not exist.
  auto document = LoadDocument(MakeFile({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 10 10] >>"},
      {3, "<< /Type /Page /Contents 4 0 R /Resources 5 0 R >>"},
      {4, "stream:/F0 12 Tf /GS1 gs"},
      {5, "<< /ExtGState 6 0 R /Font 7 0 R >>"},
      {6, "<< /GS1 9 0 R >>"},
      {7, "<< /F0 10 0 R /F1 11 0 R >>"},
  }));
  const int32_t last = document->Repository()->MaxObjectNumber();
  // A precondition of the test: new objects must be able to receive the numbers 10 and 11, the
  // very ones the font entries dangle on.
  ASSERT_LT(last, 10);
  // Inserted at 0, so the copy is page 0 and the original moves to page 1.
  document->Pages().Insert(0, *document, 0);
  ASSERT_EQ(document->PageCount(), 2);
  TdxPDFDictionary* fonts =
      document->Catalog()->Pages()->GetPage(0)->GetResources()->GetDictionary("Font");
  ASSERT_NE(fonts, nullptr);
  // F2 is in no font dictionary, so it stands for a name that was never there, next to the two
  // dangling ones. None of them may lead to a dictionary.
  for (const char* name : {"F0", "F1", "F2"})
    EXPECT_EQ(PDFCast<TdxPDFDictionary>(fonts->GetObject(name)), nullptr) << name;
  auto saved = SaveAndLoad(*document);
  EXPECT_EQ(saved->PageCount(), 2);
}

TEST(CloningContext, ClashingFieldNamesAreRenamed) {
  // One field, object 20, with a default appearance that uses the font Helv from the form's own
  // resources.
  const std::string form =
      "/AcroForm << /Fields [20 0 R] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 21 0 R >> >> >>";
  auto withField = [&](const std::string& name) {
    // The field is its own widget, on the page.
    return MakeFile({
        {1, "<< /Type /Catalog /Pages 2 0 R " + form + " >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 100 100] >>"},
        {3, "<< /Type /Page /Annots [20 0 R] >>"},
        {20, "<< /FT /Tx /T (" + name + ") /V (x) /Subtype /Widget /Rect [0 0 50 10] /P 3 0 R >>"},
        {21, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
    });
  };
  auto target = LoadDocument(withField("Name"));
  // The same name on both sides, so that the copied field has to give way.
  auto source = LoadDocument(withField("Name"));
  target->Append(*source);
  std::vector<std::string> names;
  // The target's field keeps its name; only the copy is renamed, with "_Field" and a number added.
  for (TdxPDFDictionary* field : target->Catalog()->GetFields())
    names.push_back(field->GetTextString("T"));
  EXPECT_EQ(names, (std::vector<std::string>{"Name", "Name_Field0"}));
  // Into a document without a form: the form comes with its defaults.
  auto plain = LoadDocument(TextPagesFile("T", 1));
  // There is nothing to clash with here, so the form is brought along whole, default appearance
  // and resources included.
  plain->Append(*source);
  ASSERT_NE(plain->Catalog()->AcroForm(), nullptr);
  EXPECT_EQ(plain->Catalog()->GetFields().size(), 1u);
  EXPECT_EQ(plain->Catalog()->AcroForm()->GetString("DA"), "/Helv 0 Tf 0 g");
  TdxPDFDictionary* resources = plain->Catalog()->AcroForm()->GetDictionary("DR");
  ASSERT_NE(resources, nullptr);
  // The default appearance names Helv, so the font has to come with it, or the string would name
  // nothing.
  EXPECT_EQ(resources->GetDictionary("Font")->GetDictionary("Helv")->GetString("BaseFont"),
            "Helvetica");
  auto saved = SaveAndLoad(*plain);
  EXPECT_TRUE(saved->Catalog()->HasFields());

  // One counter for the whole call, never going back.
  TdxPDFCloningContext context(*target, *source);
  // The first list holds the names already taken, the second those coming in. Name tries 0, which
  // is taken, and settles on 1. Addr goes on from 1, not from 0, and Addr_Field1 is free. Other
  // clashes with nothing and stays as it is. An empty name is accepted among the incoming ones.
  context.PrepareFieldNames({"Name", "Name_Field0", "Addr"}, {"Name", "Addr", "", "Other"});
  EXPECT_EQ(context.GetFormFieldName("Name"), "Name_Field1");
  EXPECT_EQ(context.GetFormFieldName("Addr"), "Addr_Field1");
  EXPECT_EQ(context.GetFormFieldName("Other"), "Other");
}

TEST(CloningContext, AFailedCopyLeavesTheTargetAsItWas) {
  if (!TestProcess::QpdfAvailable()) GTEST_SKIP() << "qpdf is not installed";
  // The target is AES-encrypted, which strings and streams cannot be written for.
  TTemporaryFolder folder("qv-clone-");
  const std::string plain = folder.Path() + "plain.pdf", locked = folder.Path() + "aes.pdf";
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // qpdf reads it.
  std::ofstream(plain, std::ios::binary) << TextPagesFile("T", 2);
  // The user password is u and the owner password o; a 256-bit key means AES. The quotes keep
  // paths with spaces in one piece.
  ASSERT_EQ(TestProcess::Run("qpdf --encrypt u o 256 -- '" + plain + "' '" + locked + "'").Status,
            0);
  TdxPDFDocument target;
  // Has to be set before the load, which asks for the password.
  target.OnGetPassword = [](TdxPDFCustomEncryptionAlgorithm*, std::string& text) {
    text = "u";
    return true;
  };
  target.LoadFromFile(locked);
  auto source = LoadDocument(TextPagesFile("S", 2));
  // The object numbers before the copy, to show afterwards that nothing was left in the
  // repository.
  const std::vector<int32_t> numbers = target.Repository()->ObjectNumbers();
  TDocumentEvents events(target);
  // Both ways in are tried, since each has to undo its own partial work.
  EXPECT_THROW(target.Append(*source), EdxPDFException);
  EXPECT_THROW(target.Pages().Insert(1, *source), EdxPDFException);
  EXPECT_EQ(target.PageCount(), 2);
  EXPECT_EQ(target.Repository()->ObjectNumbers(), numbers);
  // A copy that fails must not mark the document as changed, and must release the update lock on
  // the way out, although an exception ends the call.
  EXPECT_FALSE(target.Modified());
  EXPECT_FALSE(target.IsUpdateLocked());
}

TEST(CloningContext, EncryptedDocumentsOnEitherSide) {
  if (!TestProcess::QpdfAvailable()) GTEST_SKIP() << "qpdf is not installed";
  TTemporaryFolder folder("qv-clone-");
  const std::string plain = folder.Path() + "plain.pdf", locked = folder.Path() + "rc4.pdf";
  std::ofstream(plain, std::ios::binary) << TextPagesFile("L", 1);
  // A 128-bit key with AES turned off gives RC4, which current qpdf writes only when weak
  // cryptography is allowed explicitly.
  ASSERT_EQ(TestProcess::Run("qpdf --allow-weak-crypto --encrypt u o 128 --use-aes=n -- '" + plain +
                             "' '" + locked + "'")
                .Status,
            0);
  auto answer = [](TdxPDFCustomEncryptionAlgorithm*, std::string& text) {
    text = "u";
    return true;
  };
  // From an encrypted document: the copies are in the clear.
  auto target = LoadDocument(TextPagesFile("T", 1));
  // The target itself is not encrypted. Append opens the file by its path, and the target's
  // handler answers for it.
  target->OnGetPassword = answer;
  target->Append(locked);
  EXPECT_EQ(PageTexts(*target), (std::vector<std::string>{"(T0) Tj ", "(L0) Tj "}));
  // Into an encrypted document: the copies are encrypted for it, and the
  // saved file opens with its password.
  TdxPDFDocument encrypted;
  encrypted.OnGetPassword = answer;
  encrypted.LoadFromFile(locked);
  auto source = LoadDocument(TextPagesFile("S", 1));
  // The source is in the clear here, so its strings and streams have to be encrypted on their way
  // in.
  encrypted.Append(*source);
  EXPECT_EQ(PageTexts(encrypted), (std::vector<std::string>{"(L0) Tj ", "(S0) Tj "}));
  const std::string saved = folder.Path() + "saved.pdf";
  encrypted.SaveToFile(saved);
  // An outside program checks the file, so an error made alike in writing and reading would still
  // show.
  EXPECT_EQ(TestProcess::Run("qpdf --check --password=u '" + saved + "'").Status, 0);
  TdxPDFDocument reloaded;
  reloaded.OnGetPassword = answer;
  reloaded.LoadFromFile(saved);
  // Both the page the file came with and the copied one have to decrypt to the same text.
  EXPECT_EQ(PageTexts(reloaded), PageTexts(encrypted));
}

// A page whose link, outline item and GoTo action use the destination name
// "intro", and an embedded file "a.txt".
std::string NamedFile(const std::string& text, const std::vector<std::string>& titles) {
  // The destination "intro" leads to the page, and "other" to object 99, which does not exist.
  // Name tree keys have to stay in sorted order.
  std::map<int, std::string> objects = {
      {1,
       "<< /Type /Catalog /Pages 2 0 R /Outlines 20 0 R /Names << /Dests << /Names [(intro) "
       "[10 0 R /Fit] (other) [99 0 R /Fit]] >> /EmbeddedFiles << /Names [(a.txt) 30 0 R] >> "
       ">> >>"},
      {2, "<< /Type /Pages /Kids [10 0 R] /Count 1 /MediaBox [0 0 100 100] >>"},
      {10, "<< /Type /Page /Contents 11 0 R /Annots [12 0 R] >>"},
      {11, "stream:(" + text + ") Tj"},
      {12, "<< /Subtype /Link /Rect [0 0 9 9] /Dest (intro) >>"},
      {30, "<< /Type /Filespec /F (a.txt) /EF << /F 31 0 R >> >>"},
      {31, "stream:" + text + " file"},
  };
  std::string items;
  for (size_t i = 0; i < titles.size(); ++i) {
    // Items are numbered from 21, right after their root 20. The file specification is object 30,
    // so at most nine titles fit.
    int number = 21 + static_cast<int>(i);
    // Each item names the destination twice, in /Dest and in its GoTo action, so that a renaming
    // has to reach both.
    std::string item =
        "<< /Title (" + titles[i] + ") /Parent 20 0 R /Dest (intro) /A << /S /GoTo /D (intro) >>";
    // The first item gets no /Prev and the last no /Next, which ends the chain on both sides.
    if (i > 0) item += " /Prev " + std::to_string(number - 1) + " 0 R";
    if (i + 1 < titles.size()) item += " /Next " + std::to_string(number + 1) + " 0 R";
    objects[number] = item + " >>";
  }
  // /First is 21 in any case, so at least one title is needed. With two titles, /Last is 22.
  objects[20] = "<< /Type /Outlines /First 21 0 R /Last " + std::to_string(20 + titles.size()) +
                " 0 R /Count " + std::to_string(titles.size()) + " >>";
  return MakeFile(objects);
}

TEST(CloningContext, AppendBringsOutlinesNamedDestinationsAndFiles) {
  // Both files use the same destination name and the same file key, so everything that can clash
  // does.
  auto target = LoadDocument(NamedFile("T", {"Target"}));
  auto source = LoadDocument(NamedFile("S", {"S1", "S2"}));
  target->Append(*source);
  TdxPDFDocumentRepository* repository = target->Repository();
  TdxPDFPage* copy = target->Catalog()->Pages()->GetPage(1);

  // The outline items follow the target's, under its root.
  std::vector<std::string> titles;
  TdxPDFDictionary* outlines = target->Catalog()->Outlines();
  // The limit of ten ends the walk even if a wrong /Next made the chain circular.
  for (TdxPDFDictionary* item = outlines->GetDictionary("First"); item && titles.size() < 10;
       item = item->GetDictionary("Next")) {
    titles.push_back(item->GetString("Title"));
    // Copied items must name the target's root as their parent, not a copy of the source's.
    EXPECT_EQ(item->GetValue("Parent")->Number(), outlines->Number());
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Target", "S1", "S2"}));
  EXPECT_EQ(outlines->GetInteger("Count"), 3);
  EXPECT_EQ(outlines->GetDictionary("Last")->GetString("Title"), "S2");

  // "intro" is the target's; the copy's is renamed, everywhere it is used.
  TdxPDFArray* dests = target->Catalog()->Names()->GetDictionary("Dests")->GetArray("Names");
  // Keys and values alternate, so six elements are three pairs. The source's "other" is not among
  // them, as it leads to no copied page.
  ASSERT_EQ(dests->Count(), 6);  // intro, other, and the copy's intro
  std::string renamed;
  for (int i = 0; i < dests->Count(); i += 2) {
    std::string key = PDFCast<TdxPDFString>(dests->GetElement(i))->Value();
    // What is left after the target's own two names is the renamed one; the test does not depend
    // on how the new name is built.
    if (key == "intro" || key == "other") continue;
    renamed = key;
    // A value may be the array itself or a reference to it, so it is resolved first.
    auto* destination =
        PDFCast<TdxPDFArray>(repository->ResolveReference(dests->GetElement(i + 1)));
    ASSERT_NE(destination, nullptr);
    EXPECT_EQ(destination->GetElement(0)->Number(), copy->Number());
  }
  // Without this, the comparisons below would run against an empty string if no renamed key was
  // found.
  ASSERT_FALSE(renamed.empty());
  // The link, the item's /Dest and its action all have to follow the new name; one left at "intro"
  // would lead to the target's page.
  EXPECT_EQ(copy->GetPageData()->Annotations().at(0)->GetString("Dest"), renamed);
  TdxPDFDictionary* item = outlines->GetDictionary("Last");
  EXPECT_EQ(item->GetString("Dest"), renamed);
  EXPECT_EQ(item->GetDictionary("A")->GetString("D"), renamed);

  // The source's file joins under a key of its own.
  TdxPDFArray* files =
      target->Catalog()->Names()->GetDictionary("EmbeddedFiles")->GetArray("Names");
  ASSERT_EQ(files->Count(), 4);
  std::vector<std::string> contents;
  // Starts at 1 to visit the values only; the keys stand at the even positions.
  for (int i = 1; i < files->Count(); i += 2) {
    auto* spec = PDFCast<TdxPDFDictionary>(repository->ResolveReference(files->GetElement(i)));
    ASSERT_NE(spec, nullptr);
    contents.push_back(
        BytesToString(spec->GetDictionary("EF")->GetStream("F")->UncompressedData()));
  }
  // The order depends on the key given to the copied file, so the contents are sorted before they
  // are compared.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"S file", "T file"}));

  // Inserting pages copies the destinations of those pages only, no outlines.
  auto inserted = LoadDocument(NamedFile("T", {"Target"}));
  inserted->Pages().Insert(0, *source);
  // The destinations match those of Append: the target's two and the renamed "intro" of the copied
  // page.
  EXPECT_EQ(inserted->Catalog()->Names()->GetDictionary("Dests")->GetArray("Names")->Count(), 6);
  // The outline still has its one item and the tree below its one file, as both belong to the
  // document and not to a page.
  EXPECT_EQ(inserted->Catalog()->Outlines()->GetInteger("Count"), 1);
  EXPECT_EQ(
      inserted->Catalog()->Names()->GetDictionary("EmbeddedFiles")->GetArray("Names")->Count(), 2);

  // The result saves, and reads back whole.
  TMemoryStream stream;
  // Counting after a reload shows that outlines and names were really written, and not only
  // changed in memory.
  target->SaveToStream(stream);
  TdxPDFDocument saved;
  saved.LoadFromStream(stream);
  EXPECT_EQ(saved.PageCount(), 2);
  EXPECT_EQ(saved.Catalog()->Outlines()->GetInteger("Count"), 3);
  EXPECT_EQ(saved.Catalog()->Names()->GetDictionary("Dests")->GetArray("Names")->Count(), 6);
}

// Pages copied in after a deletion: what the deletion took out of the
// target's (and the source's) navigation stays out, what is copied is kept.
TEST(CloningContext, CopiesAfterADeletionKeepWhatTheDeletionRemoved) {
  auto target = LoadDocument(NamedFile("T", {"Target"}));
  auto source = LoadDocument(NamedFile("S", {"S1", "S2"}));
  // Two pages now, T and S; the next line removes T.
  target->Append(*source);
  target->Pages().Delete(0);  // "intro" and the outline item "Target" go
  auto more = LoadDocument(NamedFile("M", {"M1"}));
  target->Append(*more);
  // A source that lost a page before being copied brings none of its items.
  auto emptied = LoadDocument(NamedFile("E", {"E1"}));
  // The appended document is a temporary that ends with this statement, so the copies cannot lean
  // on it afterwards.
  emptied->Append(*LoadDocument(NamedFile("F", {"F1"})));
  // Removes page E, so only F, itself a copy, is left to be copied on.
  emptied->Pages().Delete(0);
  target->Append(*emptied);

  auto saved = SaveAndLoad(*target);
  ASSERT_EQ(saved->PageCount(), 3);
  // The numbers of the pages really in the tree. A destination on any other number would lead to a
  // deleted page.
  std::set<int32_t> pages;
  for (int i = 0; i < saved->PageCount(); ++i)
    pages.insert(saved->Catalog()->Pages()->GetPage(i)->Number());
  std::vector<std::string> titles;
  for (TdxPDFOutline* item : saved->Catalog()->GetOutlines()->AllItems()) {
    titles.push_back(item->Title());
    ASSERT_NE(item->ActualDestination(), nullptr) << item->Title();
    EXPECT_TRUE(pages.count(item->ActualDestination()->Page()->Number())) << item->Title();
  }
  // Target and E1 went with their pages; the rest stands in the order of the appends.
  EXPECT_EQ(titles, (std::vector<std::string>{"S1", "S2", "M1", "F1"}));
  TdxPDFDestinationTree& dests = saved->Catalog()->DocumentNames()->PageDestinations();
  int onPages = 0;
  for (const std::string& key : dests.Keys()) {
    TdxPDFCustomDestination* destination = dests.GetValue(key);
    // Names that lead to no page are passed over, such as "other", which points at object 99.
    if (destination && destination->Page()) {
      EXPECT_TRUE(pages.count(destination->Page()->Number())) << key;
      ++onPages;
    }
  }
  // One for each page left.
  EXPECT_EQ(onPages, 3);  // the copies' "intro" of S, M and F
}

TEST(CloningContext, AppendingToAnEmptyDocumentLoads) {
  TTemporaryFolder folder("qv-clone-");
  const std::string file = folder.Path() + "source.pdf";
  std::ofstream(file, std::ios::binary) << TextPagesFile("S", 2);
  TdxPDFDocument document;
  // With no document loaded, appending a file amounts to loading it, which is why the file name is
  // recorded as well.
  document.Append(file);
  EXPECT_EQ(document.PageCount(), 2);
  EXPECT_EQ(document.LoadInfo().FileName, file);
  TdxPDFDocument empty;
  // An empty source is no error and adds nothing.
  document.Append(empty);
  EXPECT_EQ(document.PageCount(), 2);
  // A document made empty takes copies, and saves them.
  TdxPDFDocument fresh;
  // The source is a loaded document here and not a path, so the pages are copied into a document
  // that has none.
  fresh.Append(document);
  EXPECT_EQ(PageTexts(fresh), (std::vector<std::string>{"(S0) Tj ", "(S1) Tj "}));
  auto saved = SaveAndLoad(fresh);
  EXPECT_EQ(PageTexts(*saved), PageTexts(fresh));
}

}  // namespace
