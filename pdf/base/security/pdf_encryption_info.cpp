/*
 * Picks the algorithm for an encrypted document from its dictionary, or from a requested type when
 * writing, and passes password checks and data through to it. Both constructors either end with
 * FAlgorithm set or raise, so the other methods use it without a null check. A reader calls
 * CheckPassword or CheckPasswordOrRaise before decrypting; the permission queries then depend on
 * whether the owner password was accepted. Password trials and cipher calls share FLock, which is
 * held per call.
 */
#include "pdf/base/security/pdf_encryption_info.h"

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/security/encrypt_dictionary_values.h"
#include "pdf/base/security/encryption_algorithms.h"
#include "pdf/base/utils/pdf_texts.h"
#include "pdf/base/utils/pdf_utils.h"

namespace {

const char* const kUnsupportedEncryption =
    "The document is encrypted with an unsupported security handler.";

}  // namespace

TdxPDFEncryptionInfo::TdxPDFEncryptionInfo(const TdxPDFDocumentID& documentID,
                                           const TdxPDFDictionary* dictionary) {
  std::string filter = TdxPDFEncryptDictionaryValues::GetName(dictionary, "Filter", "Standard");
  // Another handler name leaves FAlgorithm null, as an unknown /V does, so both cases end in the
  // same exception below.
  if (filter == "Standard")
    FAlgorithm = TdxPDFEncryptionAlgorithms::CreateForReading(
        TdxPDFEncryptDictionaryValues::GetInteger(dictionary, "V", 0));
  // A revision the class cannot read would ask for a password no one can give, or read the
  // data with the wrong cipher.
  if (!FAlgorithm || !FAlgorithm->ReadsRevision(TdxPDFEncryptDictionaryValues::GetInteger(
                         dictionary, "R", dxPDFUndefinedNumber)))
    TdxPDFUtils::RaiseException<EdxPDFEncryptionException>(kUnsupportedEncryption);
  FAlgorithm->Read(documentID, dictionary);
}

TdxPDFEncryptionInfo::TdxPDFEncryptionInfo(const TdxPDFDocumentID& documentID,
                                           TdxPDFDocumentPermissions permissions,
                                           const std::string& ownerPassword,
                                           const std::string& userPassword,
                                           TdxPDFEncryptionAlgorithmType algorithmType)
    : FAlgorithm(TdxPDFEncryptionAlgorithms::CreateForWriting(algorithmType)) {
  // This has to come before InitializeForWriting: CreateForWriting may return null, and the next
  // line dereferences the result.
  if (!FAlgorithm) TdxPDFUtils::RaiseException<EdxPDFEncryptionException>(kUnsupportedEncryption);
  FAlgorithm->InitializeForWriting(documentID, permissions, ownerPassword, userPassword);
}

TdxPDFEncryptionInfo::~TdxPDFEncryptionInfo() = default;

bool TdxPDFEncryptionInfo::CheckPassword(int attemptsLimit, const TdxGetPasswordEvent& handler) {
  {
    // The inner block frees the lock before the handler is asked. The mutex is not recursive, so a
    // handler calling Decrypt on this object with the lock held would block itself, and other
    // threads would wait as long as the user types.
    std::lock_guard<std::mutex> lock(FLock);
    // An empty owner password opens with owner rights, like any other owner password.
    if (FAlgorithm->TryPasswordBytes(FAlgorithm->GetEmptyPassword())) return true;
  }
  // With a limit of 3 the handler is asked at most three times. With -1 the condition 0 < -1 fails
  // at once, so only the empty password is tried.
  for (int attempts = 0; attemptsLimit == 0 || attempts < attemptsLimit; ++attempts) {
    std::string password;
    // A handler that gives no password ends the check at once, even with attempts left.
    if (!dxRequestPassword(handler, FAlgorithm.get(), password)) return false;
    std::lock_guard<std::mutex> lock(FLock);
    if (FAlgorithm->TryPassword(password)) return true;
  }
  return false;
}

void TdxPDFEncryptionInfo::CheckPasswordOrRaise(int attemptsLimit,
                                                const TdxGetPasswordEvent& handler) {
  if (!CheckPassword(attemptsLimit, handler))
    TdxPDFUtils::RaiseException<EdxPDFEncryptionException>(
        dxPDFGetText(sdxPDFDocumentIncorrectPassword));
}

// The object number and generation must be those of the object that holds the data, since the
// algorithm receives them along with the bytes.
TBytes TdxPDFEncryptionInfo::Decrypt(const TBytes& data, int32_t number, int32_t generation) {
  std::lock_guard<std::mutex> lock(FLock);
  return FAlgorithm->Decrypt(data, number, generation);
}

TBytes TdxPDFEncryptionInfo::Encrypt(const TBytes& data, int32_t number, int32_t generation) {
  std::lock_guard<std::mutex> lock(FLock);
  return FAlgorithm->Encrypt(data, number, generation);
}

TBytes TdxPDFEncryptionInfo::DecryptString(const TBytes& data, int32_t number, int32_t generation) {
  std::lock_guard<std::mutex> lock(FLock);
  return FAlgorithm->DecryptString(data, number, generation);
}

TBytes TdxPDFEncryptionInfo::EncryptString(const TBytes& data, int32_t number, int32_t generation) {
  std::lock_guard<std::mutex> lock(FLock);
  return FAlgorithm->EncryptString(data, number, generation);
}

bool TdxPDFEncryptionInfo::Allow(TdxPDFDocumentPermissions permissions) const {
  return FAlgorithm->IsOwnerKey() || FAlgorithm->Permissions().Contains(permissions);
}

// Both permissions are asked for together, so a document granting only pdpAllowPrint is refused
// unless the owner password was given.
bool TdxPDFEncryptionInfo::AllowPrinting() const {
  return Allow({pdpAllowPrint, pdpAllowPrintHighResolution});
}

bool TdxPDFEncryptionInfo::AllowContentExtraction() const {
  return Allow({pdpAllowCopyContent});
}
