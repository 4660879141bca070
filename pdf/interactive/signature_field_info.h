#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "pdf/base/geometry/pdf_page_geometry.h"
#include "pdf/base/utils/pdf_date_time.h"
#include "pdf/content/annotations/signature_appearance_builder.h"
#include "pdf/interactive/x509_certificate.h"
#include "platform/geometry.h"

class TStream;
class TdxGPImageHandle;
class TdxPDFInteractiveFormSignatureField;

// Where a signature is shown and with which picture.
struct TdxPDFSignatureFieldAppearanceInfo {
  // Shared with the appearance made from it; none for an invisible signature.
  std::shared_ptr<const TdxGPImageHandle> Image;
  TdxPDFImageFitMode FitMode = ifmProportionalStretch;
  TcxRotationAngle RotationAngle = ra0;
  // Page index and rectangle in top-down page coordinates.
  TdxPDFPageRect Bounds;
};

// A signing request (certificate, reason, location, contact information,
// appearance), and the description of a signature a loaded file carries.
class TdxPDFSignatureFieldInfo {
 public:
  TdxPDFSignatureFieldInfo() = default;
  TdxPDFSignatureFieldInfo(const TdxPDFSignatureFieldInfo& other) { Assign(other); }
  TdxPDFSignatureFieldInfo& operator=(const TdxPDFSignatureFieldInfo& other) {
    Assign(other);
    return *this;
  }
  // Everything, the certificate through SetCertificate (so the same check applies).
  void Assign(const TdxPDFSignatureFieldInfo& source);

  TdxPDFSignatureFieldAppearanceInfo& Appearance() { return FAppearance; }
  const TdxPDFSignatureFieldAppearanceInfo& Appearance() const { return FAppearance; }
  void SetAppearance(const TdxPDFSignatureFieldAppearanceInfo& value) { FAppearance = value; }

  // Null without one.
  const TdxX509Certificate* Certificate() const { return FCertificate.get(); }
  // A copy of a certificate usable for signing; null clears. Any other
  // certificate raises EdxX509Exception "The certificate cannot be used for
  // the digital signature", leaving the request without one.
  void SetCertificate(const TdxX509Certificate* certificate);
  // Reads the PKCS#12 data with the password and takes its certificate as SetCertificate does.
  void LoadCertificate(const std::string& fileName, std::string_view password);
  void LoadCertificate(TStream& stream, std::string_view password);

  std::string ContactInfo;
  std::string Location;
  std::string Reason;

  const TdxPDFDateTime& SignedDate() const { return FSignedDate; }
  void SetSignedDate(const TdxPDFDateTime& value) { FSignedDate = value; }
  // The field the request describes (not owned); null for a new signature.
  TdxPDFInteractiveFormSignatureField* Field() const { return FField; }
  void SetField(TdxPDFInteractiveFormSignatureField* field) { FField = field; }

 private:
  TdxPDFSignatureFieldAppearanceInfo FAppearance;
  std::unique_ptr<TdxX509Certificate> FCertificate;
  TdxPDFDateTime FSignedDate;
  TdxPDFInteractiveFormSignatureField* FField = nullptr;
};
