#pragma once

#include "pdf/base/security/encryption_algorithm.h"

// Base of the algorithms with crypt filters and AES.
class TdxPDFAESBasedEncryptionAlgorithm : public TdxPDFCustomEncryptionAlgorithm {
 public:
  TdxPDFEncryptionAlgorithmType GetType() const override { return eatAES; }

  TBytes Encrypt(const TBytes& data, int32_t number, int32_t generation) const override;
  TBytes EncryptString(const TBytes& data, int32_t number, int32_t generation) const override;
  void WriteDictionary(TdxPDFDictionary* dictionary) const override;
  void InitializeForWriting(const TdxPDFDocumentID& documentID,
                            TdxPDFDocumentPermissions permissions, const std::string& ownerPassword,
                            const std::string& userPassword) override;

 protected:
  TBytes FOwnerKeySalt;
  TBytes FOwnerValidationSalt;
  TBytes FUserKeySalt;
  TBytes FUserValidationSalt;
};

// /V 4: crypt filters with RC4 (V2) or AES-128 (AESV2), keys as in revisions 2 to 4.
class TdxPDFMixedEncryptionAlgorithm : public TdxPDFAESBasedEncryptionAlgorithm {
 public:
  int GetVersion() const override { return 4; }
  // The crypt filters, and with them the data's cipher, are read for revision 4 only.
  bool ReadsRevision(int64_t revision) const override { return revision == 4; }
  TBytes Decrypt(const TBytes& data, int32_t number, int32_t generation) const override;
  TBytes DecryptString(const TBytes& data, int32_t number, int32_t generation) const override;

 protected:
  void ReadEncryptDictionary(const TdxPDFDictionary* dictionary) override;

 private:
  TBytes DecryptWith(const TdxPDFCryptFilter& filter, const TBytes& data, int32_t number,
                     int32_t generation) const;
};

// /V 5: AES-256 with the file key itself; revision 5 and the revision 6 hash (Algorithm 2.B).
class TdxPDFAESEncryptionAlgorithm : public TdxPDFAESBasedEncryptionAlgorithm {
 public:
  int GetVersion() const override { return 5; }
  // Other revisions have no salts, so no password could open the file.
  bool ReadsRevision(int64_t revision) const override { return revision == 5 || revision == 6; }
  // Raises EdxPDFEncryptionException: AES is not written.
  void InitializeForWriting(const TdxPDFDocumentID& documentID,
                            TdxPDFDocumentPermissions permissions, const std::string& ownerPassword,
                            const std::string& userPassword) override;

  bool CheckOwnerPassword(const TBytes& password) override;
  bool CheckUserPassword(const TBytes& password) override;
  // UTF-8, the first 127 bytes.
  TBytes EncodePassword(const std::string& text) const override;
  TBytes GetEmptyPassword() const override { return {}; }
  TBytes Decrypt(const TBytes& data, int32_t number, int32_t generation) const override;
  TBytes DecryptString(const TBytes& data, int32_t number, int32_t generation) const override;

  // The revision 5 and 6 password hash of the input (password, salt and extra data).
  TBytes ComputeHash(const TBytes& password, const TBytes& salt, const TBytes& extra) const;

 protected:
  void SetDocumentID(const TdxPDFDocumentID& documentID) override;
  void ReadEncryptDictionary(const TdxPDFDictionary* dictionary) override;
  TBytes ReadPasswordHash(const TdxPDFDictionary* dictionary, const char* key) const override;
  int ReadKeyLength(const TdxPDFDictionary*) const override { return 32; }

 private:
  // The file key from the intermediate key and /UE or /OE, accepted only when /Perms agrees.
  bool TryFileKey(const TBytes& intermediateKey, const TBytes& encodedKey);
};
