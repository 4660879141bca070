#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "pdf/base/objects/pdf_base.h"
#include "pdf/base/security/document_id.h"
#include "pdf/base/security/document_permissions.h"
#include "platform/bytes.h"

class TdxPDFDictionary;

enum TdxPDFEncryptionAlgorithmType { eatRC40Bit, eatRC128Bit, eatAES };
enum TdxPDFCryptMethodVersion { cmvV2, cmvAESV2, cmvAESV3 };

class TdxPDFCustomEncryptionAlgorithm;

// Asks the application for a password: fills it in and returns true, or returns
// false when none is given (cancel). The sender is the document's algorithm.
using TdxGetPasswordEvent =
    std::function<bool(TdxPDFCustomEncryptionAlgorithm* sender, std::string& password)>;

// Clears the password and asks the handler; false without a handler.
bool dxRequestPassword(const TdxGetPasswordEvent& handler, TdxPDFCustomEncryptionAlgorithm* sender,
                       std::string& password);

// How one crypt filter (the /StmF or /StrF of the dictionary) treats data.
struct TdxPDFCryptFilter {
  // /Identity: the data is stored as it is.
  bool Identity = false;
  TdxPDFCryptMethodVersion Method = cmvV2;
};

// The standard security handler's algorithm for one /V value. Revisions 2 to 4
// (the MD5 and RC4 based key and password algorithms) live here; the AES-256
// class of /V 5 replaces them. Reading: Read with the document ID and the /Encrypt
// dictionary; writing: InitializeForWriting.
class TdxPDFCustomEncryptionAlgorithm {
 public:
  TdxPDFCustomEncryptionAlgorithm();
  virtual ~TdxPDFCustomEncryptionAlgorithm();
  TdxPDFCustomEncryptionAlgorithm(const TdxPDFCustomEncryptionAlgorithm&) = delete;
  TdxPDFCustomEncryptionAlgorithm& operator=(const TdxPDFCustomEncryptionAlgorithm&) = delete;

  // A malformed dictionary stops with the silent abort.
  void Read(const TdxPDFDocumentID& documentID, const TdxPDFDictionary* dictionary);
  // Computes /O, /U and the file key from the passwords. With restrictions and no owner
  // password, the owner password is random, so that nobody gets owner rights.
  virtual void InitializeForWriting(const TdxPDFDocumentID& documentID,
                                    TdxPDFDocumentPermissions permissions,
                                    const std::string& ownerPassword,
                                    const std::string& userPassword);

  // Password checks over prepared password bytes; success sets the file key.
  virtual bool CheckOwnerPassword(const TBytes& password);
  virtual bool CheckUserPassword(const TBytes& password);
  virtual TBytes EncodePassword(const std::string& text) const;
  virtual TBytes GetEmptyPassword() const;
  // The owner check (success sets the owner flag), then the user check.
  bool TryPasswordBytes(const TBytes& password);
  bool TryPassword(const std::string& text) { return TryPasswordBytes(EncodePassword(text)); }

  virtual TdxPDFDocumentPermissions DecodePermissions(uint32_t flags) const;
  virtual uint32_t EncodePermissions(TdxPDFDocumentPermissions permissions) const;

  // Streams follow /StmF, strings /StrF.
  virtual TBytes Decrypt(const TBytes& data, int32_t number, int32_t generation) const;
  virtual TBytes DecryptString(const TBytes& data, int32_t number, int32_t generation) const;
  virtual TBytes Encrypt(const TBytes& data, int32_t number, int32_t generation) const;
  virtual TBytes EncryptString(const TBytes& data, int32_t number, int32_t generation) const;
  // The /Encrypt entries of a dictionary being written.
  virtual void WriteDictionary(TdxPDFDictionary* dictionary) const;

  virtual TdxPDFEncryptionAlgorithmType GetType() const = 0;
  // The /V value.
  virtual int GetVersion() const = 0;
  // Whether the data of a dictionary of this /R (dxPDFUndefinedNumber when absent) can be
  // read. Every /R picks one of the RC4 classes' two key algorithms.
  virtual bool ReadsRevision(int64_t) const { return true; }

  TdxPDFDocumentPermissions Permissions() const { return FPermissions; }
  bool IsOwnerKey() const { return FIsOwnerKey; }
  bool EncryptMetadata() const { return FEncryptMetadata; }
  int32_t SecurityHandlerRevision() const { return FSecurityHandlerRevision; }
  int KeyLength() const { return FKeyLength; }
  uint32_t EncryptionFlags() const { return FEncryptionFlags; }
  TdxPDFCryptMethodVersion CryptMethodVersion() const { return FCryptMethodVersion; }
  const TBytes& EncryptionKey() const { return FEncryptionKey; }
  const TdxPDFCryptFilter& StreamFilter() const { return FStreamFilter; }
  const TdxPDFCryptFilter& StringFilter() const { return FStringFilter; }

  static const uint8_t PasswordPadding[32];

 protected:
  virtual void SetDocumentID(const TdxPDFDocumentID& documentID);
  virtual void ReadEncryptDictionary(const TdxPDFDictionary* dictionary);
  virtual TBytes ReadPasswordHash(const TdxPDFDictionary* dictionary, const char* key) const;
  virtual int ReadKeyLength(const TdxPDFDictionary* dictionary) const;
  // /CF, /StmF, /StrF (and for revision 5 on /OE, /UE, /Perms); sets the filters and key length.
  void ReadCryptFilters(const TdxPDFDictionary* dictionary);
  TdxPDFCryptFilter ReadCryptFilter(const TdxPDFDictionary* filters, const std::string& name);

  // Revisions 2 to 4.
  int MD5KeyLength() const;
  TBytes ComputeEncryptionKey(const TBytes& password) const;
  TBytes ComputeUserPasswordHash(const TBytes& encryptionKey) const;
  TBytes ComputeOwnerKey(const TBytes& ownerPassword) const;
  // The per-object key of a method, from the file key, the object number and generation.
  TBytes ComputeObjectKey(int32_t number, int32_t generation,
                          TdxPDFCryptMethodVersion method) const;
  TBytes CryptRC4(const TBytes& data, int32_t number, int32_t generation) const;
  // AES-CBC of data whose first 16 bytes are the initialisation vector; the padding of the
  // last block is removed when it is valid and kept otherwise.
  static TBytes DecryptAES(const TBytes& key, const TBytes& data);
  bool IsRevision2() const { return FSecurityHandlerRevision < 3; }

  TdxPDFDocumentPermissions FPermissions;
  TdxPDFCryptMethodVersion FCryptMethodVersion = cmvV2;
  TdxPDFCryptFilter FStreamFilter;
  TdxPDFCryptFilter FStringFilter;
  TdxPDFDocumentID FDocumentID;
  bool FEncryptMetadata = true;
  bool FIsOwnerKey = false;
  std::string FStreamFilterName;
  std::string FStringFilterName;
  std::string FEmbeddedFileFilterName;
  TBytes FEncodedOwnerPassword;
  TBytes FEncodedUserPassword;
  TBytes FEncryptedPermissions;
  uint32_t FEncryptionFlags = 0;
  TBytes FEncryptionKey;
  int FKeyLength = 5;
  TBytes FOwnerPasswordHash;
  TBytes FUserPasswordHash;
  int32_t FSecurityHandlerRevision = dxPDFUndefinedNumber;
};

// /V 1: RC4 with a 40-bit key, revision 2.
class TdxPDF40BitEncryptionAlgorithm : public TdxPDFCustomEncryptionAlgorithm {
 public:
  TdxPDFEncryptionAlgorithmType GetType() const override { return eatRC40Bit; }
  int GetVersion() const override { return 1; }

 protected:
  void SetDocumentID(const TdxPDFDocumentID& documentID) override;
  int ReadKeyLength(const TdxPDFDictionary* dictionary) const override;
};

// /V 2: RC4 with a key of /Length bits, revision 3.
class TdxPDFGreater40BitEncryptionAlgorithm : public TdxPDFCustomEncryptionAlgorithm {
 public:
  TdxPDFEncryptionAlgorithmType GetType() const override { return eatRC128Bit; }
  int GetVersion() const override { return 2; }

 protected:
  void SetDocumentID(const TdxPDFDocumentID& documentID) override;
};
