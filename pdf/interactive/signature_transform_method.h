/*
 * Models the transform methods a signature reference can name, with the permissions they carry. A
 * common base lets the reference hold any of the three without knowing which, and each class
 * supplies its registered name and reads its own parameters in DoRead. The getters then return
 * what was read, or the defaults set here when nothing has been read.
 */
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "pdf/document/objects/pdf_object.h"
#include "pdf/interactive/signature_field_lock.h"

// The members count from 0 while /P counts from 1, so DoRead translates with a switch; a cast from
// /P would be off by one.
enum TdxPDFDocumentAccessPermission {
  dapNoChanges,
  dapFormFillingAndSignatures,
  dapAnnotationsFormFillingAndSignatures
};
// The last member doubles as the fallback: a text that DoRead's table does not list is stored as
// apSummaryView.
enum TdxPDFAnnotationPermission {
  apCreate,
  apDelete,
  apModify,
  apCopy,
  apImport,
  apExport,
  apOnline,
  apSummaryView
};
// As with annotations, fupImport also stands for texts the table does not list.
enum TdxPDFEmbeddedFilePermission { fupCreate, fupDelete, fupModify, fupImport };
// Here ifpOnline is the fallback for texts without a row of their own.
enum TdxPDFInteractiveFormFieldPermission {
  ifpAdd,
  ifpDelete,
  ifpFillIn,
  ifpImport,
  ifpExport,
  ifpSubmitStandalone,
  ifpSpawnTemplate,
  ifpBarcodePlainText,
  ifpOnline
};
using TdxPDFAnnotationPermissions = std::set<TdxPDFAnnotationPermission>;
using TdxPDFEmbeddedFilePermissions = std::set<TdxPDFEmbeddedFilePermission>;
using TdxPDFInteractiveFormFieldPermissions = std::set<TdxPDFInteractiveFormFieldPermission>;

// What a signature reference's /TransformMethod does, read from its
// /TransformParams. The classes are registered by their method names.
class TdxPDFCustomSignatureTransformMethod : public TdxPDFObject {
 public:
  using TdxPDFObject::TdxPDFObject;
  // DocMDP and FieldMDP keep this value; UR overrides it.
  virtual std::string ValidVersion() const { return "1.2"; }
};

// DocMDP: the changes a certifying signature allows.
class TdxPDFDocumentMDPSignatureTransformMethod : public TdxPDFCustomSignatureTransformMethod {
 public:
  // Has to equal the /TransformMethod text, because the reference finds the class by that text.
  static constexpr std::string_view ClassTypeName = "DocMDP";
  using TdxPDFCustomSignatureTransformMethod::TdxPDFCustomSignatureTransformMethod;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  TdxPDFDocumentAccessPermission Permission() const { return FPermission; }

 protected:
  // /P 1, 2 or 3; any other value, or none, allows form filling and signing.
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  // The same value DoRead gives for a missing /P, so an unread object and one read without /P
  // agree.
  TdxPDFDocumentAccessPermission FPermission = dapFormFillingAndSignatures;
};

// FieldMDP: the fields a signature locks.
class TdxPDFFieldMDPSignatureTransformMethod : public TdxPDFCustomSignatureTransformMethod {
 public:
  static constexpr std::string_view ClassTypeName = "FieldMDP";
  using TdxPDFCustomSignatureTransformMethod::TdxPDFCustomSignatureTransformMethod;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  // The lock stays owned by this object; null before anything is read.
  TdxPDFSignatureFieldLock* Lock() const { return FLock.get(); }

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  RefPtr<TdxPDFSignatureFieldLock> FLock;
};

// UR: the usage rights a signature grants to readers.
class TdxPDFUsageRightsSignatureTransformMethod : public TdxPDFCustomSignatureTransformMethod {
 public:
  static constexpr std::string_view ClassTypeName = "UR";
  using TdxPDFCustomSignatureTransformMethod::TdxPDFCustomSignatureTransformMethod;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  std::string ValidVersion() const override { return "2.2"; }

  bool AllowFullSave() const { return FAllowFullSave; }
  bool AllowModifySignature() const { return FAllowModifySignature; }
  // An empty set means the /Annots array was missing or held no names or strings.
  const TdxPDFAnnotationPermissions& AnnotationUsagePermissions() const {
    return FAnnotationUsagePermissions;
  }
  const TdxPDFEmbeddedFilePermissions& EmbeddedFileUsagePermissions() const {
    return FEmbeddedFileUsagePermissions;
  }
  const TdxPDFInteractiveFormFieldPermissions& InteractiveFormFieldUsagePermissions() const {
    return FInteractiveFormFieldUsagePermissions;
  }
  const std::string& MessageText() const { return FMessageText; }
  bool RestrictOtherPermissions() const { return FRestrictOtherPermissions; }

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  // Both flags start as not granted and turn true only when their array holds the one expected
  // name.
  bool FAllowFullSave = false;
  bool FAllowModifySignature = false;
  TdxPDFAnnotationPermissions FAnnotationUsagePermissions;
  TdxPDFEmbeddedFilePermissions FEmbeddedFileUsagePermissions;
  TdxPDFInteractiveFormFieldPermissions FInteractiveFormFieldUsagePermissions;
  std::string FMessageText;
  bool FRestrictOtherPermissions = false;
};

// Registers the transform methods in the object-class registry under their
// names, once, when signatures are first read.
void RegisterSignatureModelClasses();
