#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "pdf/base/objects/encryption_info.h"
#include "pdf/base/objects/pdf_base.h"
#include "pdf/base/security/encryption_algorithm.h"
#include "pdf/base/utils/pdf_exceptions.h"

class TdxPDFDictionary;

// The standard security handler of one document: checks passwords, then decrypts
// (reading) or encrypts (writing) every string and stream of it. Decrypt and Encrypt
// may be called from several threads; they run one at a time.
class TdxPDFEncryptionInfo : public TdxPDFBase, public IdxPDFEncryptionInfo {
 public:
  // Reading. EdxPDFEncryptionException for an encryption this handler cannot read; a
  // malformed dictionary stops with the silent abort.
  TdxPDFEncryptionInfo(const TdxPDFDocumentID& documentID, const TdxPDFDictionary* dictionary);
  // Writing: RC4 of 40 or 128 bits. AES raises EdxPDFEncryptionException.
  TdxPDFEncryptionInfo(const TdxPDFDocumentID& documentID, TdxPDFDocumentPermissions permissions,
                       const std::string& ownerPassword, const std::string& userPassword,
                       TdxPDFEncryptionAlgorithmType algorithmType);
  ~TdxPDFEncryptionInfo() override;

  // The empty password first (as owner, then as user); then the handler is asked up to
  // attemptsLimit times (0: no limit; negative: never) until a password is accepted.
  // False when none was, or the handler gave none.
  bool CheckPassword(int attemptsLimit, const TdxGetPasswordEvent& handler);
  // CheckPassword, raising EdxPDFEncryptionException "The password you supplied is not correct." on
  // false.
  void CheckPasswordOrRaise(int attemptsLimit, const TdxGetPasswordEvent& handler);

  TBytes Decrypt(const TBytes& data, int32_t number, int32_t generation) override;
  TBytes Encrypt(const TBytes& data, int32_t number, int32_t generation) override;
  TBytes DecryptString(const TBytes& data, int32_t number, int32_t generation) override;
  TBytes EncryptString(const TBytes& data, int32_t number, int32_t generation) override;
  bool EncryptMetadata() const override { return FAlgorithm->EncryptMetadata(); }
  bool CanEncrypt() const override { return FAlgorithm->GetType() != eatAES; }

  // The /Encrypt entries of the dictionary being written.
  void WriteDictionary(TdxPDFDictionary* dictionary) const {
    FAlgorithm->WriteDictionary(dictionary);
  }

  // Owner password, or printing at both resolutions permitted.
  bool AllowPrinting() const;
  // Owner password, or copying permitted; extraction for accessibility alone does not allow
  // copying.
  bool AllowContentExtraction() const;
  // Owner password, or every asked permission granted.
  bool Allow(TdxPDFDocumentPermissions permissions) const;

  TdxPDFCustomEncryptionAlgorithm* Algorithm() const { return FAlgorithm.get(); }
  TdxPDFEncryptionAlgorithmType AlgorithmType() const { return FAlgorithm->GetType(); }
  TdxPDFDocumentPermissions Permissions() const { return FAlgorithm->Permissions(); }
  bool IsOwnerKey() const { return FAlgorithm->IsOwnerKey(); }

 private:
  std::unique_ptr<TdxPDFCustomEncryptionAlgorithm> FAlgorithm;
  std::mutex FLock;
};
