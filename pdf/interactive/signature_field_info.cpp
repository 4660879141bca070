/*
 * Copies signing requests and loads their certificates. A certificate copied from another request,
 * read from a file or read from a stream goes through SetCertificate, which checks it and stores a
 * copy owned by this request.
 */
#include "pdf/interactive/signature_field_info.h"

#include <algorithm>

#include "pdf/interactive/x509_exception.h"
#include "platform/stream.h"

void TdxPDFSignatureFieldInfo::Assign(const TdxPDFSignatureFieldInfo& source) {
  if (this == &source) return;
  FAppearance = source.FAppearance;
  ContactInfo = source.ContactInfo;
  Location = source.Location;
  Reason = source.Reason;
  SetCertificate(source.Certificate());
  FSignedDate = source.FSignedDate;
  FField = source.FField;
}

void TdxPDFSignatureFieldInfo::SetCertificate(const TdxX509Certificate* certificate) {
  // Passing the request's own certificate back must end here: the reset below would free the very
  // object the argument points to.
  if (certificate && certificate == FCertificate.get()) return;
  FCertificate.reset();
  if (!certificate) return;
  if (!IsCertificateUsableForSigning(certificate))
    throw EdxX509Exception("The certificate cannot be used for the digital signature");
  FCertificate = std::make_unique<TdxX509Certificate>(*certificate);
}

void TdxPDFSignatureFieldInfo::LoadCertificate(const std::string& fileName,
                                               std::string_view password) {
  TdxX509Certificate certificate(fileName, password);
  SetCertificate(&certificate);
}

void TdxPDFSignatureFieldInfo::LoadCertificate(TStream& stream, std::string_view password) {
  // The whole stream is read, wherever its position was. A negative size counts as zero, and empty
  // data still goes to the certificate's constructor.
  stream.SetPosition(0);
  TBytes data(static_cast<size_t>(std::max<int64_t>(stream.GetSize(), 0)));
  if (!data.empty()) stream.ReadBuffer(data.data(), static_cast<int64_t>(data.size()));
  TdxX509Certificate certificate(TByteSpan(data), password);
  SetCertificate(&certificate);
}
