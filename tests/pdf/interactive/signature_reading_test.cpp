/*
 * Builds small PDF files in memory, loads them and checks what is read of signature dictionaries,
 * their references and the fields that hold them. SignatureReadingFormDocument writes catalog,
 * page tree and page around the caller's objects; Load puts one signature text into a standard
 * field, parses the file and leaves field and signature in a TLoaded. The tests use those pointers
 * only while the TLoaded, which owns the document, is in scope. The last test builds its own field
 * tree instead.
 */
#include <gtest/gtest.h>

#include <string>

#include "pdf/document/document.h"
#include "pdf/interactive/signature.h"
#include "pdf/interactive/signature_options.h"
#include "tests/support/pdf_file_builder.h"

namespace {

// A one-page document whose form holds the fields given (objects from 10 on,
// listed in /Fields), with the extra objects given.
TBytes SignatureReadingFormDocument(const std::string& fields,
                                    const std::vector<std::pair<int, std::string>>& objects) {
  // Numbers 1 to 3 are taken by the catalog, the page tree and the page, so callers must not reuse
  // them. The page lists object 10 in /Annots, so the caller's object 10 is the one that lies on
  // page 0.
  TPdfFileBuilder builder;
  builder.AddObject(1,
                    "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + fields + "] >> >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 200] >>");
  builder.AddObject(3, "<< /Type /Page /Parent 2 0 R /Annots [10 0 R] >>");
  for (const auto& [number, body] : objects) builder.AddObject(number, body);
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  return builder.Bytes();
}

// The signature of the document's only signature field.
struct TLoaded {
  TdxPDFDocument Document;
  TdxPDFSignature* Signature = nullptr;
  const TdxPDFInteractiveFormSignatureField* Field = nullptr;
};

// Returns void because the fatal ASSERT macros need it. A failed one leaves only Load, not the
// calling test, hence the null check that follows each call.
void Load(TLoaded& loaded, const std::string& signature, const std::string& extra = {}) {
  // Object 10 is field and widget in one dictionary: /FT, /T and /V belong to the field, /Rect, /F
  // and /P to the annotation. Its /V points to object 11, so the caller's text must be a whole
  // dictionary.
  std::vector<std::pair<int, std::string>> objects = {
      {10,
       "<< /FT /Sig /T (Approval) /Type /Annot /Subtype /Widget /Rect [10 20 110 60] /F 132 "
       "/V 11 0 R /P 3 0 R >>"},
      {11, signature}};
  if (!extra.empty()) objects.push_back({12, extra});
  loaded.Document.LoadFromBytes(SignatureReadingFormDocument("10 0 R", objects));
  TdxPDFSignatureOptions& options = TdxPDFSignatureOptions::Of(loaded.Document);
  ASSERT_EQ(options.EmbeddedSignatureCount(), 1);
  loaded.Field = options.EmbeddedSignatures(0).Field();
  ASSERT_NE(loaded.Field, nullptr);
  loaded.Signature = loaded.Field->Signature();
}

// One bad element spoils the whole array instead of shortening it: [0 10 20] does not yield the
// pair (0, 10), and a negative number or a string also leaves no ranges. With six numbers three
// pairs come out, in file order.
TEST(SignatureReadingTest, ByteRangesAreReadOnlyAsWholePairs) {
  struct TCase {
    const char* Array;
    TdxPDFSignatureByteRanges Expected;
  } cases[] = {
      {"[0 10 20 30]",
       {TdxPDFSignatureByteRange::Create(0, 10), TdxPDFSignatureByteRange::Create(20, 30)}},
      {"[0 10 20]", {}},
      {"[0 10 20 30 40]", {}},
      {"[0 10 -5 20]", {}},
      {"[0 10 (x) 20]", {}},
      {"[0 1 2 3 4 5]",
       {TdxPDFSignatureByteRange::Create(0, 1), TdxPDFSignatureByteRange::Create(2, 3),
        TdxPDFSignatureByteRange::Create(4, 5)}},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Array);
    TLoaded loaded;
    Load(loaded, std::string("<< /Type /Sig /Filter /Adobe.PPKLite /ByteRange ") + test.Array +
                     " /Contents <3082> >>");
    ASSERT_NE(loaded.Signature, nullptr);
    EXPECT_EQ(loaded.Signature->ByteRanges(), test.Expected);
  }
}

TEST(SignatureReadingTest, EntriesOfTheDictionaryAndTheField) {
  TLoaded loaded;
  Load(loaded,
       "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached /Name (Pera) "
       "/M (D:20190927115452+02'00') /Location (Beograd) /Reason (Approved) /ContactInfo "
       "(pera@example.org) /Contents <30820102AB> /Changes [1 2 3] >>");
  ASSERT_NE(loaded.Signature, nullptr);
  const TdxPDFSignature& signature = *loaded.Signature;
  EXPECT_EQ(signature.Filter(), "Adobe.PPKLite");
  EXPECT_EQ(signature.SubFilter(), "adbe.pkcs7.detached");
  EXPECT_EQ(signature.Name(), "Pera");
  EXPECT_EQ(signature.Location(), "Beograd");
  EXPECT_EQ(signature.Reason(), "Approved");
  EXPECT_EQ(signature.ContactInfo(), "pera@example.org");
  EXPECT_EQ(signature.SignTime().ToPDFText(), "D:20190927115452+02'00'");
  EXPECT_EQ(signature.Content(), (TBytes{0x30, 0x82, 0x01, 0x02, 0xAB}));
  // /Changes [1 2 3] is read by position: altered pages, altered fields, filled-in fields.
  EXPECT_EQ(signature.AlteredPageCount(), 1);
  EXPECT_EQ(signature.AlteredInteractiveFormFieldCount(), 2);
  EXPECT_EQ(signature.FilledInInteractiveFormFieldCount(), 3);
  EXPECT_TRUE(signature.ByteRanges().empty());
  // The request made from it, and the widget it shows in.
  const TdxPDFSignatureFieldInfo& info =
      TdxPDFSignatureOptions::Of(loaded.Document).EmbeddedSignatures(0);
  EXPECT_EQ(info.Reason, "Approved");
  EXPECT_EQ(info.Location, "Beograd");
  EXPECT_EQ(info.ContactInfo, "pera@example.org");
  EXPECT_EQ(info.SignedDate().UnixTime(), signature.SignTime().UnixTime());
  EXPECT_EQ(info.Appearance().Bounds.FPageIndex, 0);
  EXPECT_EQ(loaded.Field->FullName(), "Approval");
  ASSERT_NE(loaded.Field->Widget(), nullptr);
  EXPECT_EQ(loaded.Field->Widget()->Flags(), 132);
  // PDF rectangles count upwards, so the top of [10 20 110 60] is the larger y, 60.
  EXPECT_FLOAT_EQ(loaded.Field->Widget()->Rect().FTop, 60);
  EXPECT_TRUE(TdxPDFSignatureOptions::Of(loaded.Document).IsDocumentSigned());
  EXPECT_TRUE(loaded.Document.IsSigned());
}

TEST(SignatureReadingTest, TransformMethodsOfTheReferences) {
  // DocMDP by its P, with the default when P or the parameters are missing.
  struct TDocMDP {
    const char* Parameters;
    // A /P outside 1 to 3, such as 7 here, gives the same permission as a missing one.
    TdxPDFDocumentAccessPermission Expected;
  } docMDP[] = {
      {"/TransformParams << /P 1 /V /1.2 >>", dapNoChanges},
      {"/TransformParams << /P 2 >>", dapFormFillingAndSignatures},
      {"/TransformParams << /P 3 >>", dapAnnotationsFormFillingAndSignatures},
      {"/TransformParams << /P 7 >>", dapFormFillingAndSignatures},
      {"/TransformParams << /V /1.2 >>", dapFormFillingAndSignatures},
      {"", dapFormFillingAndSignatures},
  };
  for (const TDocMDP& test : docMDP) {
    SCOPED_TRACE(test.Parameters);
    TLoaded loaded;
    Load(loaded, std::string("<< /Type /Sig /Reference [<< /Type /SigRef /TransformMethod /DocMDP "
                             "/DigestMethod /SHA1 ") +
                     test.Parameters + " >>] >>");
    ASSERT_NE(loaded.Signature, nullptr);
    ASSERT_EQ(loaded.Signature->References().size(), 1u);
    const TdxPDFSignatureReference& reference = *loaded.Signature->References()[0];
    EXPECT_EQ(reference.DigestMethod(), "SHA1");
    auto* method =
        dynamic_cast<TdxPDFDocumentMDPSignatureTransformMethod*>(reference.TransformMethod());
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(method->Permission(), test.Expected);
    // Holds in all six cases, including those without /V, so 1.2 is also the default of this
    // method.
    EXPECT_EQ(method->ValidVersion(), "1.2");
  }

  // Usage rights: names and strings count, other elements are skipped, unknown names fall back.
  TLoaded rights;
  Load(rights, "<< /Type /Sig /Reference [12 0 R] >>",
       "<< /TransformMethod /UR3 /TransformParams << /Form [/Add (FillIn) 5] /Annots "
       "[/SummaryView] /EF [/Import /Create] /Document [/FullSave] /Signature [/Modify /Modify] "
       "/Msg (Rights) /P true >> >>");
  ASSERT_NE(rights.Signature, nullptr);
  ASSERT_EQ(rights.Signature->References().size(), 1u);
  // UR3 is no registered method: no transform.
  EXPECT_EQ(rights.Signature->References()[0]->TransformMethod(), nullptr);
  // Object 12 has no /DigestMethod; MD5 is what is reported then. The reference itself is kept
  // even though its method is unknown.
  EXPECT_EQ(rights.Signature->References()[0]->DigestMethod(), "MD5");

  TLoaded rights2;
  Load(rights2, "<< /Type /Sig /Reference [12 0 R] >>",
       "<< /TransformMethod /UR /TransformParams << /Form [/Add (FillIn) 5] /Annots "
       "[/SummaryView] /EF [/Import /Create] /Document [/FullSave] /Signature [/Modify /Modify] "
       "/Msg (Rights) /P true >> >>");
  ASSERT_NE(rights2.Signature, nullptr);
  auto* ur = dynamic_cast<TdxPDFUsageRightsSignatureTransformMethod*>(
      rights2.Signature->References()[0]->TransformMethod());
  ASSERT_NE(ur, nullptr);
  // Without /V this method reports 2.2, where DocMDP above reports 1.2.
  EXPECT_EQ(ur->ValidVersion(), "2.2");
  // From [/Add (FillIn) 5] the name and the string are kept and the number 5 is dropped.
  EXPECT_EQ(ur->InteractiveFormFieldUsagePermissions(),
            (TdxPDFInteractiveFormFieldPermissions{ifpAdd, ifpFillIn}));
  EXPECT_EQ(ur->AnnotationUsagePermissions(), (TdxPDFAnnotationPermissions{apSummaryView}));
  EXPECT_EQ(ur->EmbeddedFileUsagePermissions(),
            (TdxPDFEmbeddedFilePermissions{fupImport, fupCreate}));
  EXPECT_TRUE(ur->AllowFullSave());
  EXPECT_FALSE(ur->AllowModifySignature());
  EXPECT_EQ(ur->MessageText(), "Rights");
  EXPECT_TRUE(ur->RestrictOtherPermissions());

  // FieldMDP reads its parameters as a lock; a /Data that is not the catalog gives no method.
  TLoaded locked;
  Load(locked,
       "<< /Type /Sig /Reference [<< /TransformMethod /FieldMDP /TransformParams << /Action "
       "/Include /Fields [(a.b) (c)] >> /Data 1 0 R >> << /TransformMethod /DocMDP /Data 3 0 R "
       ">>] >>");
  ASSERT_NE(locked.Signature, nullptr);
  // Both references stay in the list; only the second one's method is null, as its /Data names the
  // page, object 3, and not the catalog, object 1.
  ASSERT_EQ(locked.Signature->References().size(), 2u);
  auto* fieldMDP = dynamic_cast<TdxPDFFieldMDPSignatureTransformMethod*>(
      locked.Signature->References()[0]->TransformMethod());
  ASSERT_NE(fieldMDP, nullptr);
  ASSERT_NE(fieldMDP->Lock(), nullptr);
  EXPECT_EQ(fieldMDP->Lock()->Range(), lrInclude);
  EXPECT_EQ(fieldMDP->Lock()->FieldNames(), (std::vector<std::string>{"a.b", "c"}));
  EXPECT_EQ(locked.Signature->References()[1]->TransformMethod(), nullptr);
}

TEST(SignatureReadingTest, FieldsAreFoundThroughTheTreeWithTheirFullNames) {
  // /FT inherited from a parent, a lock on the field, an unsigned field, a cycle in /Kids.
  TdxPDFDocument document;
  // Object 20 is a plain parent whose /Kids names object 21 and itself. Object 21 carries /FT, /V
  // and /Lock, and object 10 below it is its widget. Object 13 stands alone in /Fields.
  document.LoadFromBytes(SignatureReadingFormDocument(
      "20 0 R 13 0 R",
      {{10, "<< /Type /Annot /Subtype /Widget /Parent 21 0 R /T (sig) /Rect [0 0 10 10] >>"},
       {20, "<< /T (top) /Kids [21 0 R 20 0 R] >>"},
       {21,
        "<< /T (group) /FT /Sig /Kids [10 0 R] /Lock << /Action /Exclude /Fields [(x)] >> "
        "/V << /Filter /Adobe.PPKLite /ByteRange [0 1 3 4] >> >>"},
       {13, "<< /FT /Sig /T (empty) /Rect [0 0 0 0] >>"}}));
  TdxPDFSignatureOptions& options = TdxPDFSignatureOptions::Of(document);
  // Just objects 21 and 13 count. The second way into object 20 must end the walk there without a
  // repeat, and object 10 adds no field of its own although it has a /T.
  ASSERT_EQ(options.EmbeddedSignatureCount(), 2);
  const TdxPDFInteractiveFormSignatureField* first = options.EmbeddedSignatures(0).Field();
  // Names from the root down are joined with a dot; the widget's own name, sig, is not added.
  EXPECT_EQ(first->FullName(), "top.group");
  ASSERT_NE(first->Signature(), nullptr);
  EXPECT_EQ(first->Signature()->ByteRanges().size(), 2u);
  ASSERT_NE(first->Lock(), nullptr);
  EXPECT_EQ(first->Lock()->Range(), lrExclude);
  ASSERT_NE(first->Widget(), nullptr);
  EXPECT_EQ(first->WidgetPageIndex(), 0);
  const TdxPDFInteractiveFormSignatureField* second = options.EmbeddedSignatures(1).Field();
  EXPECT_EQ(second->FullName(), "empty");
  EXPECT_EQ(second->Signature(), nullptr);
  // Object 13 is in no /Annots array, so it has no page; -1 says so.
  EXPECT_EQ(second->WidgetPageIndex(), -1);
}

}  // namespace
