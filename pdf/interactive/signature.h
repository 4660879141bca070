#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/base/geometry/pdf_rectangle.h"
#include "pdf/base/objects/pdf_bytes.h"
#include "pdf/base/utils/pdf_date_time.h"
#include "pdf/document/objects/pdf_object.h"
#include "pdf/interactive/signature_appearance.h"
#include "pdf/interactive/signature_field_info.h"
#include "pdf/interactive/signature_reference.h"
#include "platform/bytes.h"

class TdxPDFDocumentCustomWriter;

// One signed run of the file: its start and length in bytes.
struct TdxPDFSignatureByteRange {
  int64_t FLength = 0;
  int64_t FStart = 0;
  static TdxPDFSignatureByteRange Create(int64_t start, int64_t length) { return {length, start}; }
  bool operator==(const TdxPDFSignatureByteRange&) const = default;
};
using TdxPDFSignatureByteRanges = std::vector<TdxPDFSignatureByteRange>;

// A signature dictionary. One made for signing writes its /Contents and
// /ByteRange as reserved runs of zero bytes, and after the whole file has been
// written patches them: the byte ranges, then the PKCS#7 message over the
// SHA-1 digest of every byte outside the /Contents run. One read from a file
// describes that signature; nothing here verifies it.
class TdxPDFSignature : public TdxPDFObject {
 public:
  // Created for signing with the request (see TdxPDFObject::Create). The
  // signature holds its own copy of the certificate (sharing the key), so a
  // request changed during the save cannot pull it away. EdxPDFException when
  // the certificate's key signs nothing.
  TdxPDFSignature(TdxPDFObject* parent, const TdxPDFSignatureFieldInfo& request);
  explicit TdxPDFSignature(TdxPDFObject* parent) : TdxPDFObject(parent) {}
  ~TdxPDFSignature() override;
  using TdxPDFObject::Write;

  // Null for no dictionary.
  static RefPtr<TdxPDFSignature> Parse(TdxPDFDocumentRepository* repository,
                                       TdxPDFDictionary* dictionary);

  const std::string& Filter() const { return FFilter; }
  const std::string& SubFilter() const { return FSubFilter; }
  const std::string& Name() const { return FName; }
  const std::string& Reason() const { return FReason; }
  const std::string& Location() const { return FLocation; }
  const std::string& ContactInfo() const { return FContactInfo; }
  void SetReason(const std::string& value) { FReason = value; }
  void SetLocation(const std::string& value) { FLocation = value; }
  void SetContactInfo(const std::string& value) { FContactInfo = value; }
  const TdxPDFDateTime& SignTime() const { return FSignTime; }
  // The signature value as read (the DER message and its padding).
  const TBytes& Content() const { return FContent; }
  const TdxPDFSignatureByteRanges& ByteRanges() const { return FByteRanges; }
  const std::vector<RefPtr<TdxPDFSignatureReference>>& References() const { return FReferences; }
  int32_t AlteredPageCount() const { return FAlteredPageCount; }
  int32_t AlteredInteractiveFormFieldCount() const { return FAlteredInteractiveFormFieldCount; }
  int32_t FilledInInteractiveFormFieldCount() const { return FFilledInInteractiveFormFieldCount; }
  const TdxX509Certificate* Certificate() const { return FCertificate.get(); }
  void SetCertificate(const TdxX509Certificate* certificate);
  TdxPDFSignatureCustomAppearance* Appearance() const { return FAppearance.get(); }
  void SetAppearance(std::unique_ptr<TdxPDFSignatureCustomAppearance> appearance) {
    FAppearance = std::move(appearance);
  }

  // The request's location, reason, contact information and sign time.
  void PopulateFieldInfo(TdxPDFSignatureFieldInfo& info) const;
  // The sign time becomes now, in UTC.
  void UpdateSignTime();

  // The length of the /Contents run: two hexadecimal digits for every byte
  // the signer's message can take, and the angle brackets.
  int64_t ContentsRunSize() const { return 2 * FMessageReserve + 2; }
  // The length of the /ByteRange run.
  static constexpr int64_t ByteRangeRunSize = 36;

  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;
  // Fills both runs in the file the writer has just written (its stream read
  // back and patched, its position restored); nothing when they were not
  // written. EdxPDFException when the byte ranges or the message do not fit
  // their runs or the signer signs nothing: the file is then not to be kept.
  void Patch(TdxPDFDocumentCustomWriter& writer);

  // The /ByteRange text for the file and the /Contents run ("[ 0 C A B]");
  // EdxPDFException when it does not fit the run.
  static std::string ByteRangeText(int64_t contentsOffset, int64_t contentsSize, int64_t fileSize);
  // The /Contents run of the size for the message: "<", upper-case hexadecimal,
  // zero bytes, ">"; EdxPDFException when the message is empty or does not fit.
  static TBytes ContentsRun(const TBytes& message, int64_t size);

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  std::string FFilter;
  std::string FSubFilter;
  std::string FName;
  std::string FReason;
  std::string FLocation;
  std::string FContactInfo;
  TdxPDFDateTime FSignTime;
  TBytes FContent;
  std::unique_ptr<TdxX509Certificate> FCertificate;
  std::unique_ptr<TdxPDFSignatureCustomAppearance> FAppearance;
  std::vector<RefPtr<TdxPDFSignatureReference>> FReferences;
  TdxPDFSignatureByteRanges FByteRanges;
  int32_t FAlteredPageCount = 0;
  int32_t FAlteredInteractiveFormFieldCount = 0;
  int32_t FFilledInInteractiveFormFieldCount = 0;
  // The most bytes the signer's message can take, from a trial signing.
  int64_t FMessageReserve = 0;
  RefPtr<TdxPDFPlaceHolder> FContentPlaceHolder;
  RefPtr<TdxPDFPlaceHolder> FByteRangesPlaceHolder;
};
