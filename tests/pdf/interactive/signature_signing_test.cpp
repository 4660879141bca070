/*
 * Signs small documents while saving them and checks the bytes written, what stays in the document
 * afterwards and which requests are refused. Request fills a request with a certificate and texts,
 * EnableSigning hands it to the document's signature options, and SaveToText returns the saved
 * file as a string whose positions equal file offsets. The tests search that string or load it
 * again. Signing stays enabled on a document until a test turns it off, so that has to happen
 * before a plain save. Tests that need certificate files skip themselves when there is no folder
 * with them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/interactive/signature.h"
#include "pdf/interactive/signature_options.h"
#include "pdf/interactive/x509_exception.h"
#include "pdf/interactive/x509_signer.h"
#include "platform/gp_image_handle.h"
#include "platform/stream.h"
#include "platform/temporary_folder.h"
#include "tests/support/pdf_file_builder.h"
#include "tests/support/process.h"
#include "tests/support/x509_test_files.h"

namespace {

using X509TestFiles::Path;

// There is no /AcroForm and just one annotation, so form entries in a saved file and a second
// annotation come from signing. The page is 200 high, which the flipped rectangle of the image
// test depends on.
TBytes PlainDocument() {
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 300 200] >>");
  builder.AddObject(3, "<< /Type /Page /Parent 2 0 R /Annots [4 0 R] >>");
  builder.AddObject(4, "<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] >>");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  return builder.Bytes();
}

// No image and no bounds are set, so the widget's rectangle is saved as [0 0 0 0]. Reason, contact
// and certificate must be there: the refusal test clears each in turn.
TdxPDFSignatureFieldInfo Request(const std::string& pfx) {
  TdxPDFSignatureFieldInfo request;
  request.LoadCertificate(Path(pfx), X509TestFiles::kPassword);
  request.Reason = "Approved";
  request.Location = "Beograd";
  request.ContactInfo = "pera@example.org";
  return request;
}

void EnableSigning(TdxPDFDocument& document, const TdxPDFSignatureFieldInfo& request) {
  TdxPDFSignatureOptions::Of(document).Enabled = true;
  TdxPDFSignatureOptions::Of(document).SetSignature(request);
}

std::string SaveToText(TdxPDFDocument& document, bool allowSignatureRemoval = false) {
  TMemoryStream stream;
  document.SaveToStream(stream, allowSignatureRemoval);
  return BytesToString(stream.Bytes());
}

// The decimal numbers after the text; false when they are not there.
bool NumbersAfter(const std::string& text, const std::string& prefix, size_t count,
                  std::vector<size_t>& numbers, size_t& at) {
  at = text.find(prefix);
  if (at == std::string::npos) return false;
  size_t p = at + prefix.size();
  numbers.clear();
  for (size_t i = 0; i < count; ++i) {
    size_t end = text.find_first_not_of("0123456789", p);
    if (end == p || end == std::string::npos) return false;
    numbers.push_back(std::stoul(text.substr(p, end - p)));
    // Steps over exactly one separator: 1000 1514 10831] gives three numbers, two spaces between
    // them would fail.
    p = end + 1;
  }
  return true;
}

// "(" and 31 upper-case hexadecimal digits and ")" after the key.
bool HasGuid(const std::string& text, const std::string& key) {
  size_t at = text.find(key + " (");
  if (at == std::string::npos) return false;
  const std::string guid = text.substr(at + key.size() + 2, 32);
  // The first character that is no upper-case hexadecimal digit must be the closing bracket at
  // index 31, so a lower-case digit or a shorter id fails.
  return guid.size() == 32 && guid.back() == ')' &&
         guid.find_first_not_of("0123456789ABCDEF") == 31;
}

std::string MessageText(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

TEST(SignatureSigningTest, ByteRangeTextAndContentsRun) {
  // The arguments are the offset of the contents run, its length and the file size: 1000 + 514 =
  // 1514 starts the second range, and 12345 - 1514 = 10831 bytes follow.
  EXPECT_EQ(TdxPDFSignature::ByteRangeText(1000, 514, 12345), "[ 0 1000 1514 10831]");
  EXPECT_EQ(TdxPDFSignature::ByteRangeText(100000000, 2, 999999999),
            "[ 0 100000000 100000002 899999997]");
  // Numbers too long for the reserved run fail the save instead of writing past it.
  EXPECT_THROW(TdxPDFSignature::ByteRangeText(5000000000, 514, 9000000000), EdxPDFException);

  struct TCase {
    TBytes Message;
    // The length of the whole run, brackets included: two bytes need 4 digits + 2 = 6, so 8 leaves
    // room for two zeros and 5 is too short. An empty message is refused even with room for it.
    int64_t Size;
    std::string Run;  // empty: refused
  } cases[] = {
      {{0xAB, 0x01}, 6, "<AB01>"},
      // The room left is zero digits inside the string.
      {{0xAB, 0x01}, 8, "<AB0100>"},
      {{0x0F}, 4, "<0F>"},
      {{0xAB, 0x01}, 5, ""},
      {{}, 8, ""},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Size);
    if (test.Run.empty()) {
      EXPECT_THROW(TdxPDFSignature::ContentsRun(test.Message, test.Size), EdxPDFException);
    } else {
      EXPECT_EQ(BytesToString(TdxPDFSignature::ContentsRun(test.Message, test.Size)), test.Run);
    }
  }
}

// The reserve is the trial message for RSA keys, whose signatures always have
// the key's size, and covers every ECDSA signature, whose length varies.
TEST(SignatureSigningTest, ReserveCoversEveryMessage) {
  if (X509TestFiles::Folder().empty()) GTEST_SKIP() << X509TestFiles::Error();
  TdxX509Certificate rsa(Path("signer.pfx"), X509TestFiles::kPassword);
  TdxX509Certificate ec(Path("ecsigner.pfx"), X509TestFiles::kPassword);
  TdxX509SHA1Signer signer;
  EXPECT_EQ(signer.MaxMessageLength(&rsa),
            static_cast<int64_t>(signer.Sign(TBytes(20, 0), &rsa).size()));
  const int64_t reserve = signer.MaxMessageLength(&ec);
  // An ECDSA signature is two DER integers whose length depends on their values, so one try proves
  // little. A message longer than the reserve would not fit its run in the file.
  for (int i = 0; i < 64; ++i) {
    TBytes digest(20, static_cast<uint8_t>(i));
    EXPECT_LE(static_cast<int64_t>(signer.Sign(digest, &ec).size()), reserve);
  }
  TdxX509Certificate ed(Path("edsigner.pfx"), X509TestFiles::kPassword);
  EXPECT_EQ(signer.MaxMessageLength(&ed), 0);
  EXPECT_EQ(signer.MaxMessageLength(nullptr), 0);
}

TEST(SignatureSigningTest, TheSavedFileCarriesTheSignatureAndItsField) {
  if (X509TestFiles::Folder().empty()) GTEST_SKIP() << X509TestFiles::Error();
  TdxPDFDocument document;
  document.LoadFromBytes(PlainDocument());
  const TdxPDFSignatureFieldInfo request = Request("signer.pfx");
  EnableSigning(document, request);
  const std::string text = SaveToText(document);

  std::vector<size_t> numbers;
  size_t at = 0;
  ASSERT_TRUE(NumbersAfter(text, "/ByteRange [ 0 ", 3, numbers, at));
  // c is the length of the first range and thus the offset of the opening bracket, a the offset
  // just after the closing one, b the length of the rest.
  const size_t c = numbers[0], a = numbers[1], b = numbers[2];
  // The second range must run to the last byte; anything after it would be unsigned.
  EXPECT_EQ(a + b, text.size());
  // The text and its NUL padding fill the 36 bytes reserved.
  const std::string rangeText =
      "[ 0 " + std::to_string(c) + " " + std::to_string(a) + " " + std::to_string(b) + "]";
  const std::string rangeRun = text.substr(at + std::string("/ByteRange ").size(), 36);
  // NUL counts as white space in PDF, so the padding may stand between the bracket and the next
  // entry.
  EXPECT_EQ(rangeRun, rangeText + std::string(36 - rangeText.size(), '\0'));
  // The signature value fills exactly the run the ranges leave out: "<", the
  // message in upper-case hexadecimal from the first byte on, zero bytes, ">".
  const int64_t reserve = TdxX509SHA1Signer().MaxMessageLength(request.Certificate());
  // Each message byte takes two digits and the brackets two more, so a reserve of 1000 bytes would
  // make a run of 2002.
  EXPECT_EQ(static_cast<int64_t>(a - c), 2 * reserve + 2);
  EXPECT_EQ(text[c], '<');
  EXPECT_EQ(text[a - 1], '>');
  EXPECT_EQ(text.substr(c + 1, 4), "3082");
  const std::string run = text.substr(c + 1, a - c - 2);
  const size_t digits = run.find('\0');
  EXPECT_EQ(run.substr(0, digits).find_first_not_of("0123456789ABCDEF"), std::string::npos);
  if (digits != std::string::npos) {
    EXPECT_EQ(run.find_first_not_of('\0', digits), std::string::npos);
  }
  EXPECT_NE(text.find("/Contents <3082"), std::string::npos);

  // The dictionary's entries, the widget's flags and the form's signature flags.
  for (const char* entry :
       {"/Filter /Adobe.PPKMS", "/SubFilter /adbe.pkcs7.sha1", "/Reason (Approved)",
        "/Location (Beograd)", "/ContactInfo (pera@example.org)", "/FT /Sig", "/F 132",
        "/Subtype /Widget", "/Rect [0 0 0 0]", "/SigFlags 3"}) {
    SCOPED_TRACE(entry);
    EXPECT_NE(text.find(entry), std::string::npos);
  }
  EXPECT_TRUE(HasGuid(text, "/Name"));
  EXPECT_TRUE(HasGuid(text, "/T"));
  // The sign time in UTC, the widget's time the same.
  ASSERT_TRUE(NumbersAfter(text, "/M (D:", 1, numbers, at));
  EXPECT_EQ(std::to_string(numbers[0]).size(), 14u);
  EXPECT_EQ(text[at + 20], 'Z');
  EXPECT_NE(text.find(text.substr(at, 22), at + 22), std::string::npos);

  // Read back: one signature, on the first page, next to the annotation that was there.
  TdxPDFDocument saved;
  saved.LoadFromBytes(ToBytes(text));
  TdxPDFSignatureOptions& options = TdxPDFSignatureOptions::Of(saved);
  ASSERT_EQ(options.EmbeddedSignatureCount(), 1);
  const TdxPDFSignature* signature = options.EmbeddedSignatures(0).Field()->Signature();
  ASSERT_NE(signature, nullptr);
  EXPECT_EQ(signature->ByteRanges(),
            (TdxPDFSignatureByteRanges{TdxPDFSignatureByteRange::Create(0, int64_t(c)),
                                       TdxPDFSignatureByteRange::Create(int64_t(a), int64_t(b))}));
  EXPECT_EQ(MessageSignerCertificate(signature->Content()).IssuedTo(), "Pera Signer");
  EXPECT_EQ(options.EmbeddedSignatures(0).Appearance().Bounds.FPageIndex, 0);
  EXPECT_EQ(saved.Catalog()->Pages()->GetPage(0)->GetPageData()->Annotations().size(), 2u);

  // The document in memory is signed now: a plain save is refused, removing works.
  EXPECT_TRUE(document.IsSigned());
  EXPECT_EQ(TdxPDFSignatureOptions::Of(document).EmbeddedSignatureCount(), 1);
  // Without this the next save would be a signing one, not the plain save meant here.
  TdxPDFSignatureOptions::Of(document).Enabled = false;
  EXPECT_THROW(SaveToText(document), EdxPDFException);
  const std::string unsigned_ = SaveToText(document, true);
  EXPECT_EQ(unsigned_.find("/ByteRange"), std::string::npos);
  EXPECT_FALSE(document.IsSigned());
}

// A save that fails after the field was added takes it out again, leaves the
// target as it was, and later saves are not refused for it.
TEST(SignatureSigningTest, AFailedSaveTakesTheFieldOutAgain) {
  if (X509TestFiles::Folder().empty()) GTEST_SKIP() << X509TestFiles::Error();
  TTemporaryFolder folder("qv-signing-");
  const std::string target = folder.Path() + "target.pdf";
  std::ofstream(target) << "the old file";
  TdxPDFDocument document;
  document.LoadFromBytes(PlainDocument());
  EnableSigning(document, Request("ecsigner.pfx"));
  // Throwing past 50 percent breaks off the save while it is under way. The exception must come
  // out of SaveToFile with its own text, not a replacement.
  document.OnSaveProgress = [](TdxPDFDocument*, int percent) {
    if (percent > 50) throw std::runtime_error("disk full");
  };
  EXPECT_EQ(MessageText([&] { document.SaveToFile(target); }), "disk full");
  EXPECT_EQ(TestProcess::ReadFile(target), "the old file");
  EXPECT_FALSE(document.IsSigned());
  EXPECT_EQ(TdxPDFSignatureOptions::Of(document).EmbeddedSignatureCount(), 0);
  // The widget must leave the page's annotations too, not just the form; only the text annotation
  // is left.
  EXPECT_EQ(document.Catalog()->Pages()->GetPage(0)->GetPageData()->Annotations().size(), 1u);
  // The handler has to go first, or the next save would throw as well.
  document.OnSaveProgress = nullptr;
  TdxPDFSignatureOptions::Of(document).Enabled = false;
  const std::string text = SaveToText(document);
  EXPECT_EQ(text.find("/Sig"), std::string::npos);
  EXPECT_EQ(text.find("/FT"), std::string::npos);
}

// Requests that cannot sign are refused before the target is touched.
TEST(SignatureSigningTest, RefusalsComeBeforeTheTargetIsTouched) {
  if (X509TestFiles::Folder().empty()) GTEST_SKIP() << X509TestFiles::Error();
  TTemporaryFolder folder("qv-signing-");
  const std::string target = folder.Path() + "target.pdf";
  TdxPDFDocument document;
  // One document serves all cases in turn, so a refusal that left something behind would show in
  // the next ones.
  document.LoadFromBytes(PlainDocument());
  struct TCase {
    std::function<void(TdxPDFSignatureFieldInfo&)> Change;
    std::string Message;
  } cases[] = {
      {[](TdxPDFSignatureFieldInfo& r) { r.Reason.clear(); },
       "Cannot sign the document. The signature information is incomplete."},
      {[](TdxPDFSignatureFieldInfo& r) { r.ContactInfo.clear(); },
       "Cannot sign the document. The signature information is incomplete."},
      {[](TdxPDFSignatureFieldInfo& r) { r.SetCertificate(nullptr); },
       "Cannot sign the document. The signature information is incomplete."},
      // A key the SHA-1 signer cannot use: the trial signing fails first.
      {[](TdxPDFSignatureFieldInfo& r) {
         // Loading accepts this certificate; the refusal comes only from the save.
         r.LoadCertificate(Path("edsigner.pfx"), X509TestFiles::kPassword);
       },
       "Cannot sign the document. The certificate's private key produced no signature."},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Message);
    TdxPDFSignatureFieldInfo request = Request("signer.pfx");
    test.Change(request);
    EnableSigning(document, request);
    EXPECT_EQ(MessageText([&] { document.SaveToFile(target); }), test.Message);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(document.IsSigned());
  }
}

TEST(SignatureSigningTest, OnlyCertificatesThatCanSignAreTaken) {
  if (X509TestFiles::Folder().empty()) GTEST_SKIP() << X509TestFiles::Error();
  struct TCase {
    const char* Pfx;
    bool Usable;
  } cases[] = {{"signer.pfx", true},    {"ecsigner.pfx", true}, {"legacy.pfx", true},
               {"encipher.pfx", false}, {"nousage.pfx", false}, {"nokey.pfx", false}};
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Pfx);
    // Starts with a usable certificate, so the null check after a refused load shows that the old
    // one is dropped, not kept.
    TdxPDFSignatureFieldInfo request = Request("signer.pfx");
    if (test.Usable) {
      request.LoadCertificate(Path(test.Pfx), X509TestFiles::kPassword);
      EXPECT_NE(request.Certificate(), nullptr);
    } else {
      EXPECT_EQ(
          MessageText([&] { request.LoadCertificate(Path(test.Pfx), X509TestFiles::kPassword); }),
          "The certificate cannot be used for the digital signature");
      EXPECT_EQ(request.Certificate(), nullptr);
    }
  }
  // A copy of a request copies its certificate (through the same check); none clears.
  TdxPDFSignatureFieldInfo request = Request("ecsigner.pfx");
  TdxPDFSignatureFieldInfo copy = request;
  ASSERT_NE(copy.Certificate(), nullptr);
  EXPECT_EQ(copy.Certificate()->Subject(), request.Certificate()->Subject());
  EXPECT_EQ(copy.Reason, "Approved");
  copy.SetCertificate(nullptr);
  EXPECT_EQ(copy.Certificate(), nullptr);
}

TEST(SignatureSigningTest, ImageAppearanceContent) {
  struct TCase {
    // At 90 and 270 the drawing area is 50 by 100 instead of 100 by 50. For 90 the matrix 0 1 -1 0
    // 100 0 sends (x, y) to (100 - y, x), so the corner (50, 100) lands on (0, 50), inside the
    // widget.
    int32_t Rotation;
    int ImageWidth, ImageHeight;
    // Stretch ignores the proportions. Proportional stretch scales 1 by 1 by min(100, 50) = 50 and
    // centres it at (100 - 50) / 2 = 25; fill takes the larger 100, and (50 - 100) / 2 = -25 hangs
    // over the clip. Fit only shrinks: 400 by 100 becomes 100 by 25 at y 12.5, while 1 by 1 keeps
    // its size, as in normal mode.
    TdxPDFImageFitMode FitMode;
    // An image fills the unit square in PDF, so the last cm carries its size and place. The clip
    // comes after the rotation and before that matrix, hence it is given in the turned area's
    // units.
    const char* Content;
  } cases[] = {
      {0, 2, 1, ifmStretch, "q\n0 0 100 50 re W n\n100 0 0 50 0 0 cm\n/Im0 Do\nQ\n"},
      {0, 1, 1, ifmProportionalStretch, "q\n0 0 100 50 re W n\n50 0 0 50 25 0 cm\n/Im0 Do\nQ\n"},
      {0, 1, 1, ifmFill, "q\n0 0 100 50 re W n\n100 0 0 100 0 -25 cm\n/Im0 Do\nQ\n"},
      {0, 1, 1, ifmFit, "q\n0 0 100 50 re W n\n1 0 0 1 49.5 24.5 cm\n/Im0 Do\nQ\n"},
      {0, 400, 100, ifmFit, "q\n0 0 100 50 re W n\n100 0 0 25 0 12.5 cm\n/Im0 Do\nQ\n"},
      {0, 1, 1, ifmNormal, "q\n0 0 100 50 re W n\n1 0 0 1 49.5 24.5 cm\n/Im0 Do\nQ\n"},
      {90, 1, 2, ifmStretch,
       "q\n0 1 -1 0 100 0 cm\n0 0 50 100 re W n\n50 0 0 100 0 0 cm\n/Im0 Do\nQ\n"},
      {270, 1, 2, ifmStretch,
       "q\n0 -1 1 0 0 50 cm\n0 0 50 100 re W n\n50 0 0 100 0 0 cm\n/Im0 Do\nQ\n"},
      {180, 1, 2, ifmStretch,
       "q\n-1 0 0 -1 100 50 cm\n0 0 100 50 re W n\n100 0 0 50 0 0 cm\n/Im0 Do\nQ\n"},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Content);
    EXPECT_EQ(TdxPDFImageSignatureAppearance::Content(100, 50, test.Rotation, test.ImageWidth,
                                                      test.ImageHeight, test.FitMode),
              test.Content);
  }
}

// With an image the widget lies on the request's page and rectangle, turned
// by its rotation, with a form of its size that draws the image.
TEST(SignatureSigningTest, AnImageAppearanceIsAFormOfTheWidgetsSize) {
  if (X509TestFiles::Folder().empty()) GTEST_SKIP() << X509TestFiles::Error();
  TdxPDFDocument document;
  document.LoadFromBytes(PlainDocument());
  TdxPDFSignatureFieldInfo request = Request("signer.pfx");
  // A reference into request, so changes made through it, also the page index further down, change
  // the request itself.
  TdxPDFSignatureFieldAppearanceInfo& appearance = request.Appearance();
  appearance.Image =
      std::make_shared<TdxGPImageHandle>(2, 1, gipf24bppRGB, TBytes{0, 0, 255, 255, 0, 0});
  appearance.FitMode = ifmStretch;
  appearance.RotationAngle = raPlus90;
  // Bounds count down from the page's top edge: on a page 200 high, 20 and 70 become 180 and 130
  // in /Rect [10 130 110 180]. The 100 by 50 size gives the /BBox.
  appearance.Bounds = TdxPDFPageRect::Create(0, TdxRectF(10, 20, 110, 70));
  EnableSigning(document, request);
  const std::string text = SaveToText(document);
  for (const char* entry :
       {"/Rect [10 130 110 180]", "/MK <</R 90>>", "/AP <</N ", "/BBox [0 0 100 50]",
        "/Subtype /Image", "0 1 -1 0 100 0 cm\n0 0 50 100 re W n\n50 0 0 100 0 0 cm\n/Im0 Do"}) {
    SCOPED_TRACE(entry);
    EXPECT_NE(text.find(entry), std::string::npos);
  }
  TdxPDFDocument saved;
  saved.LoadFromBytes(ToBytes(text));
  ASSERT_EQ(TdxPDFSignatureOptions::Of(saved).EmbeddedSignatureCount(), 1);
  EXPECT_EQ(TdxPDFSignatureOptions::Of(saved).EmbeddedSignatures(0).Appearance().RotationAngle,
            raPlus90);

  // A page the document does not have is refused before anything is added.
  TdxPDFDocument other;
  other.LoadFromBytes(PlainDocument());
  // One past the only page, whose index is 0.
  appearance.Bounds.FPageIndex = 1;
  EnableSigning(other, request);
  EXPECT_EQ(MessageText([&] { SaveToText(other); }),
            "The page index should be in the range from 0 to 0.");
  EXPECT_FALSE(other.IsSigned());
}

}  // namespace
