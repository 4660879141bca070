#pragma once

#include <string>

#include "pdf/document/objects/pdf_object.h"
#include "pdf/interactive/signature_transform_method.h"

// An element of a signature's /Reference: the digest method and the transform
// method with its parameters.
class TdxPDFSignatureReference : public TdxPDFObject {
 public:
  using TdxPDFObject::TdxPDFObject;
  const std::string& DigestMethod() const { return FDigestMethod; }
  // Null when absent, unknown, or when the reference's /Data is not the catalog.
  TdxPDFCustomSignatureTransformMethod* TransformMethod() const { return FTransformMethod.get(); }

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  std::string FDigestMethod = "MD5";
  RefPtr<TdxPDFCustomSignatureTransformMethod> FTransformMethod;
};
