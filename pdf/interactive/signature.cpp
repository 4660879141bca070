/*
 * Signs a document in two steps around the save, and reads existing signature dictionaries. Write
 * emits the dictionary with two fixed-size placeholders; once the whole file is out, Patch fills
 * in the byte ranges, hashes everything around the /Contents run and puts the message into that
 * run. The space for the message is settled in the signing constructor, before anything is
 * written, because the run cannot grow afterwards. Reading fills the same descriptive fields
 * through DoRead but sets up no certificate or reserve.
 */
#include "pdf/interactive/signature.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <string>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_bytes.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/writer/document_writer.h"
#include "pdf/interactive/x509_signer.h"
#include "platform/stream.h"

namespace {

constexpr const char* kNoSignature =
    "Cannot sign the document. The certificate's private key produced no signature.";
constexpr const char* kContentsTooSmall =
    "Cannot sign the document. The signature does not fit the space reserved for it.";
constexpr const char* kByteRangeTooLarge =
    "Cannot sign the document. The file is too large for its signature's byte ranges.";

// Restores the stream's position however the patch ends.
class TPositionKeeper {
 public:
  explicit TPositionKeeper(TStream& stream) : FStream(stream), FPosition(stream.GetPosition()) {}
  ~TPositionKeeper() {
    // Destructors are noexcept by default, so an exception escaping from here would end the
    // program, even when another one is already on its way to the caller.
    try {
      FStream.SetPosition(FPosition);
    } catch (...) {
      // The save fails on its own account; nothing more to report here.
    }
  }

 private:
  TStream& FStream;
  int64_t FPosition;
};

void WriteAt(TStream& stream, int64_t position, const void* data, int64_t size) {
  stream.SetPosition(position);
  stream.WriteBuffer(data, size);
}

// Adds [start, start + length) of the stream to the digest, a block at a time.
void DigestRun(TStream& stream, int64_t start, int64_t length, EVP_MD_CTX* context) {
  constexpr int64_t kBlock = 1 << 16;
  // The buffer is no longer than the run and never empty, so a zero length still gives a valid
  // buffer. A run of 100000 bytes is read as 65536 and then 34464.
  TBytes buffer(static_cast<size_t>(std::min(std::max<int64_t>(length, 1), kBlock)));
  stream.SetPosition(start);
  while (length > 0) {
    int64_t count = std::min<int64_t>(length, static_cast<int64_t>(buffer.size()));
    stream.ReadBuffer(buffer.data(), count);
    EVP_DigestUpdate(context, buffer.data(), static_cast<size_t>(count));
    length -= count;
  }
}

}  // namespace

TdxPDFSignature::TdxPDFSignature(TdxPDFObject* parent, const TdxPDFSignatureFieldInfo& request)
    : TdxPDFObject(parent),
      FFilter("Adobe.PPKMS"),
      FSubFilter("adbe.pkcs7.sha1"),
      FName(TdxPDFUtils::GenerateGUID()),
      FReason(request.Reason),
      FLocation(request.Location),
      FContactInfo(request.ContactInfo) {
  SetCertificate(request.Certificate());
  // The longest message depends on the certificate, so this has to follow SetCertificate.
  // ContentsRunSize is computed from the result: a reserve of 2000 bytes gives a run of 4002.
  FMessageReserve = TdxX509SHA1Signer().MaxMessageLength(FCertificate.get());
  if (FMessageReserve <= 0) TdxPDFUtils::RaiseException(kNoSignature);
}

TdxPDFSignature::~TdxPDFSignature() = default;

RefPtr<TdxPDFSignature> TdxPDFSignature::Parse(TdxPDFDocumentRepository* repository,
                                               TdxPDFDictionary* dictionary) {
  if (!dictionary) return nullptr;
  RefPtr<TdxPDFSignature> signature = TdxPDFObject::CreateEx<TdxPDFSignature>(repository);
  signature->Read(dictionary);
  return signature;
}

void TdxPDFSignature::DoRead(TdxPDFDictionary* dictionary) {
  FFilter = TdxPDFUtils::ConvertToStr(dictionary->GetValue("Filter"));
  FSubFilter = TdxPDFUtils::ConvertToStr(dictionary->GetValue("SubFilter"));
  FContent = dictionary->GetBytes("Contents");
  FName = dictionary->GetTextString("Name");
  FSignTime = dictionary->GetDate("M");
  FLocation = dictionary->GetTextString("Location");
  FReason = dictionary->GetTextString("Reason");
  FContactInfo = dictionary->GetTextString("ContactInfo");

  FByteRanges.clear();
  TdxPDFArray* ranges = dictionary->GetArray("ByteRange");
  // The numbers come in start and length pairs. A list with fewer than two pairs or an odd count
  // is ignored, which leaves the ranges empty.
  if (ranges && ranges->Count() >= 4 && ranges->Count() % 2 == 0) {
    for (int i = 0; i + 1 < ranges->Count(); i += 2) {
      // Values are checked as doubles before the cast, since converting an out-of-range double to
      // an integer is undefined. The bound of 9.0e15 lies below 2^53, where doubles still hold
      // every whole number exactly, and the negated test also rejects NaN.
      double start = TdxPDFUtils::ConvertToDouble(ranges->GetElement(i));
      double length = TdxPDFUtils::ConvertToDouble(ranges->GetElement(i + 1));
      // A negative or absurd number makes the whole list meaningless.
      if (!(start >= 0 && length >= 0 && start <= 9.0e15 && length <= 9.0e15)) {
        FByteRanges.clear();
        break;
      }
      FByteRanges.push_back(TdxPDFSignatureByteRange::Create(static_cast<int64_t>(start),
                                                             static_cast<int64_t>(length)));
    }
  }

  FReferences.clear();
  if (TdxPDFArray* references = dictionary->GetArray("Reference")) {
    TdxPDFDocumentRepository* repository = GetRepository();
    for (int i = 0; i < references->Count(); ++i) {
      TdxPDFBase* element = references->GetElement(i);
      // Without a repository, only an element that is itself a dictionary is accepted. Elements
      // that give no dictionary are skipped and do not fail the read.
      TdxPDFDictionary* referenceDictionary =
          repository ? repository->TryGetAsDictionary(element) : PDFCast<TdxPDFDictionary>(element);
      if (!referenceDictionary) continue;
      RefPtr<TdxPDFSignatureReference> reference =
          TdxPDFObject::Create<TdxPDFSignatureReference>(this);
      reference->Read(referenceDictionary);
      FReferences.push_back(reference);
    }
  }

  TdxPDFArray* changes = dictionary->GetArray("Changes");
  // Only an array of exactly three numbers is taken; otherwise the counts of a newly parsed
  // signature stay 0.
  if (changes && changes->Count() == 3) {
    FAlteredPageCount = TdxPDFUtils::ConvertToInt(changes->GetElement(0), 0);
    FAlteredInteractiveFormFieldCount = TdxPDFUtils::ConvertToInt(changes->GetElement(1), 0);
    FFilledInInteractiveFormFieldCount = TdxPDFUtils::ConvertToInt(changes->GetElement(2), 0);
  }
}

void TdxPDFSignature::SetCertificate(const TdxX509Certificate* certificate) {
  // Passing the certificate already held here changes nothing; any other is copied, and null drops
  // the current one.
  if (certificate && certificate == FCertificate.get()) return;
  FCertificate = certificate ? std::make_unique<TdxX509Certificate>(*certificate) : nullptr;
}

void TdxPDFSignature::PopulateFieldInfo(TdxPDFSignatureFieldInfo& info) const {
  info.Location = FLocation;
  info.Reason = FReason;
  info.ContactInfo = FContactInfo;
  info.SetSignedDate(FSignTime);
}

void TdxPDFSignature::UpdateSignTime() {
  FSignTime = TdxPDFDateTime::Now().WithOffset(0);
}

void TdxPDFSignature::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  TdxPDFObject::Write(helper, dictionary);
  // Readers keep the /Contents of a dictionary of this type in the clear in
  // an encrypted file (and decrypt it in any other): the type is what lets
  // qpdf and pdfsig read the message of an RC4-encrypted document as written.
  dictionary.AddName("Type", "Sig");
  dictionary.AddName("Filter", FFilter);
  dictionary.AddName("SubFilter", FSubFilter);
  dictionary.Add("Location", FLocation);
  dictionary.Add("Reason", FReason);
  dictionary.Add("ContactInfo", FContactInfo);
  dictionary.AddDate("M", FSignTime);
  dictionary.Add("Name", FName);
  // Each Write makes new placeholders, so Patch works with the offsets of the latest save and not
  // those of an earlier one.
  FContentPlaceHolder = MakeRef<TdxPDFPlaceHolder>(ContentsRunSize());
  dictionary.Add("Contents", FContentPlaceHolder);
  FByteRangesPlaceHolder = MakeRef<TdxPDFPlaceHolder>(ByteRangeRunSize);
  dictionary.Add("ByteRange", FByteRangesPlaceHolder);
}

void TdxPDFSignature::Patch(TdxPDFDocumentCustomWriter& writer) {
  if (!FContentPlaceHolder || !FByteRangesPlaceHolder || !FContentPlaceHolder->IsValid() ||
      !FByteRangesPlaceHolder->IsValid())
    return;
  TStream& stream = *writer.Stream()->Stream();
  TPositionKeeper keeper(stream);
  const int64_t fileStart = writer.StartPosition();
  // Byte ranges count from the start of the PDF, which need not be the start of the stream. With
  // the PDF starting at 100, the run at 1100 with size 502 and the end at 2100, the offset is
  // 1000, the run ends at 1502 and 498 bytes follow.
  const int64_t contentsOffset = FContentPlaceHolder->Offset() - fileStart;
  const int64_t contentsSize = FContentPlaceHolder->Size();
  const int64_t afterContents = contentsOffset + contentsSize;
  const int64_t rest = writer.EndPosition() - fileStart - afterContents;
  if (contentsOffset < 0 || rest < 0) TdxPDFUtils::RaiseException(kByteRangeTooLarge);

  const std::string ranges =
      ByteRangeText(contentsOffset, contentsSize, writer.EndPosition() - fileStart);
  // This must come before hashing, because the /ByteRange text lies in the hashed part of the
  // file. When the text is shorter than its run, the placeholder's remaining bytes stay and are
  // hashed as well.
  WriteAt(stream, FByteRangesPlaceHolder->Offset(), ranges.data(),
          static_cast<int64_t>(ranges.size()));

  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                  EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha1(), nullptr) != 1)
    TdxPDFUtils::RaiseException(kNoSignature);
  // Both runs go into one context, so the digest is that of the file with the /Contents run, angle
  // brackets included, left out.
  DigestRun(stream, fileStart, contentsOffset, context.get());
  DigestRun(stream, fileStart + afterContents, rest, context.get());
  TBytes digest(EVP_MAX_MD_SIZE);
  unsigned int digestLength = 0;
  if (EVP_DigestFinal_ex(context.get(), digest.data(), &digestLength) != 1)
    TdxPDFUtils::RaiseException(kNoSignature);
  // The buffer has room for the largest digest OpenSSL makes; SHA-1 fills 20 bytes of it, and only
  // those may go to the signer.
  digest.resize(digestLength);

  // With the adbe.pkcs7.sha1 subfilter the message carries the SHA-1 digest as its signed content,
  // so the signer gets the digest and not the file's bytes.
  const TBytes message = TdxX509SHA1Signer().Sign(digest, FCertificate.get());
  const TBytes run = ContentsRun(message, contentsSize);
  // The run is exactly as long as its placeholder, so the write moves nothing and touches no byte
  // that was hashed.
  WriteAt(stream, FContentPlaceHolder->Offset(), run.data(), contentsSize);
  FContent = message;
  FByteRanges = {TdxPDFSignatureByteRange::Create(0, contentsOffset),
                 TdxPDFSignatureByteRange::Create(afterContents, rest)};
}

std::string TdxPDFSignature::ByteRangeText(int64_t contentsOffset, int64_t contentsSize,
                                           int64_t fileSize) {
  const int64_t afterContents = contentsOffset + contentsSize;
  // An offset of 1000, a run of 502 and a file of 2000 bytes give "[ 0 1000 1502 498]", 18
  // characters. The fixed characters take 7 of the 36, leaving 29 digits for the three numbers, so
  // files under 1000000000 bytes fit.
  std::string text = "[ 0 " + std::to_string(contentsOffset) + " " + std::to_string(afterContents) +
                     " " + std::to_string(fileSize - afterContents) + "]";
  if (static_cast<int64_t>(text.size()) > ByteRangeRunSize)
    TdxPDFUtils::RaiseException(kByteRangeTooLarge);
  return text;
}

TBytes TdxPDFSignature::ContentsRun(const TBytes& message, int64_t size) {
  if (message.empty()) TdxPDFUtils::RaiseException(kNoSignature);
  // Every byte takes two digits and the brackets take two more, so a message of 2000 bytes needs a
  // run of at least 4002.
  if (2 * static_cast<int64_t>(message.size()) + 2 > size)
    TdxPDFUtils::RaiseException(kContentsTooSmall);
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // The room the message leaves is zero digits inside the string: readers
  // that measure the string by its digits find it as long as the reserved run.
  TBytes run(static_cast<size_t>(size), '0');
  run.front() = '<';
  run.back() = '>';
  for (size_t i = 0; i < message.size(); ++i) {
    // Digits start after the "<", high half first: the bytes 3A 0F in a run of 8 become
    // "<3A0F00>".
    run[1 + 2 * i] = static_cast<uint8_t>(kDigits[message[i] >> 4]);
    run[2 + 2 * i] = static_cast<uint8_t>(kDigits[message[i] & 0x0F]);
  }
  return run;
}
