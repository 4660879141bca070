/*
 * Checks the encryption handler by letting one TdxPDFEncryptionInfo write an /Encrypt dictionary
 * and another read it back. WriteEncryption and Open are the two halves, and Answers plays the
 * user who types passwords. Both halves must use the same document ID, because the RC4 keys are
 * derived from it. Dictionaries that the writer does not produce, such as AES, damaged or
 * unsupported ones, are parsed from text or made by changing a written one. The expected
 * ciphertexts are computed in the tests from the key of the opened handler, so key derivation is
 * checked apart from the handler's own code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/base/crypto/cipher.h"
#include "pdf/base/crypto/crypto_hash.h"
#include "pdf/base/crypto/rc4.h"
#include "pdf/base/objects/pdf_bytes.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/security/pdf_encryption_info.h"
#include "tests/pdf/base/security/mini_pdf.h"

namespace {

const TdxPDFDocumentPermissions kNone;
const TdxPDFDocumentPermissions kAll = TdxPDFDocumentPermissions::All();

// None of the bytes is zero, so the literal is not cut short on its way through a string.
TdxPDFDocumentID TestID() {
  return {ToBytes("\x01\x23\x45\x67\x89\xAB\xCD\xEF\x01\x23\x45\x67\x89\xAB\xCD\xEF"),
          ToBytes("second part")};
}

// The RefPtr made here takes hold of the dictionary before object goes out of scope; text that
// holds another kind of object gives null.
RefPtr<TdxPDFDictionary> Dictionary(const std::string& text) {
  auto object = MiniPdf::ParseObject(text);
  return RefPtr<TdxPDFDictionary>(PDFCast<TdxPDFDictionary>(object.get()));
}

// The /Encrypt dictionary the writer's handler produces.
RefPtr<TdxPDFDictionary> WriteEncryption(TdxPDFEncryptionAlgorithmType type,
                                         TdxPDFDocumentPermissions permissions,
                                         const std::string& owner, const std::string& user) {
  // The owner password comes before the user password. Both are plain strings, so swapping them
  // would compile.
  TdxPDFEncryptionInfo writer(TestID(), permissions, owner, user, type);
  auto dictionary = MakeRef<TdxPDFDictionary>();
  writer.WriteDictionary(dictionary.get());
  return dictionary;
}

// A handler that gives the answers in turn and then cancels.
TdxGetPasswordEvent Answers(std::vector<std::string> answers, int* calls = nullptr) {
  // Shared, so that copies of the callback advance one common position; a plain captured counter
  // would start again in each copy.
  auto index = std::make_shared<size_t>(0);
  return [answers, index, calls](TdxPDFCustomEncryptionAlgorithm*, std::string& password) {
    // Counted before the answers are checked, so the call that cancels counts as well.
    if (calls) ++*calls;
    if (*index >= answers.size()) return false;
    password = answers[(*index)++];
    return true;
  };
}

// A reading handler opened with the password, or null when it does not open.
RefPtr<TdxPDFEncryptionInfo> Open(const TdxPDFDictionary* dictionary, const std::string& password,
                                  const TdxPDFDocumentID& id = TestID()) {
  auto info = MakeRef<TdxPDFEncryptionInfo>(id, dictionary);
  // One try for one answer, so a wrong password is refused without a second prompt.
  if (!info->CheckPassword(1, Answers({password}))) return nullptr;
  return info;
}

TEST(SecurityHandler, WrittenRC4DictionariesOpenWithTheirPasswords) {
  struct Case {
    TdxPDFEncryptionAlgorithmType type;
    int version, revision, length;
    TdxPDFDocumentPermissions permissions;
    // The expected /P as a signed number. -64 has the six lowest bits clear, and -3904 also clears
    // 256, 512, 1024 and 2048; the granted bits are then added. For the second case that is -3904
    // + 4 + 16 + 256 = -3628.
    int64_t flags;
  } cases[] = {
      // At revision 2 one bit serves both printing permissions, another both copying ones.
      {eatRC40Bit,
       1,
       2,
       40,
       {pdpAllowPrint, pdpAllowPrintHighResolution, pdpAllowCopyContent, pdpAllowExtractContent},
       -64 | 4 | 16},
      {eatRC128Bit,
       2,
       3,
       128,
       {pdpAllowPrint, pdpAllowCopyContent, pdpAllowFillFields},
       -3904 | 4 | 16 | 256},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    auto dictionary = WriteEncryption(c.type, c.permissions, "owner", "user");
    auto integer = [&](const char* key) {
      return PDFCast<TdxPDFInteger>(dictionary->GetObject(key))->Value();
    };
    EXPECT_EQ(integer("V"), c.version);
    EXPECT_EQ(integer("R"), c.revision);
    EXPECT_EQ(integer("Length"), c.length);
    EXPECT_EQ(integer("P"), c.flags);
    EXPECT_EQ(PDFCast<TdxPDFName>(dictionary->GetObject("Filter"))->Value(), "Standard");
    ASSERT_NE(PDFCast<TdxPDFSpecialBytes>(dictionary->GetObject("O")), nullptr);
    // /U takes 32 bytes at both revisions; at revision 3 only the first 16 are significant and the
    // rest is filler.
    EXPECT_EQ(PDFCast<TdxPDFSpecialBytes>(dictionary->GetObject("U"))->Data().size(), 32u);
    EXPECT_FALSE(dictionary->Contains("EncryptMetadata"));

    EXPECT_EQ(Open(dictionary.get(), ""), nullptr);
    EXPECT_EQ(Open(dictionary.get(), "wrong"), nullptr);
    auto user = Open(dictionary.get(), "user");
    ASSERT_NE(user, nullptr);
    EXPECT_FALSE(user->IsOwnerKey());
    EXPECT_EQ(user->Permissions(), c.permissions);
    EXPECT_EQ(user->AlgorithmType(), c.type);
    auto owner = Open(dictionary.get(), "owner");
    ASSERT_NE(owner, nullptr);
    EXPECT_TRUE(owner->IsOwnerKey());
    // The owner password lifts the limits: kAll is allowed although /P grants only part of it.
    EXPECT_TRUE(owner->Allow(kAll));

    // What the writer encrypts, a reader decrypts, with the object's number and generation in the
    // key.
    TdxPDFEncryptionInfo writer(TestID(), c.permissions, "owner", "user", c.type);
    TBytes data = ToBytes("Some text of object 7");
    // This is not the writer that made the dictionary. With both passwords given, the key follows
    // from the inputs alone, so the readers opened above can still decrypt its output.
    TBytes encrypted = writer.Encrypt(data, 7, 0);
    EXPECT_NE(encrypted, data);
    // RC4 treats strings and streams alike, so one ciphertext serves for both checks.
    EXPECT_EQ(writer.EncryptString(data, 7, 0), encrypted);
    EXPECT_EQ(user->Decrypt(encrypted, 7, 0), data);
    EXPECT_EQ(owner->DecryptString(encrypted, 7, 0), data);
    // A wrong generation or number does not raise an error, it just gives a different key and so
    // different bytes.
    EXPECT_NE(user->Decrypt(encrypted, 7, 1), data);
    EXPECT_NE(user->Decrypt(encrypted, 8, 0), data);
  }
}

TEST(SecurityHandler, PerObjectKeyHoldsNumberAndGeneration) {
  auto dictionary = WriteEncryption(eatRC128Bit, kAll, "o", "u");
  auto info = Open(dictionary.get(), "u");
  ASSERT_NE(info, nullptr);
  // MD5 of the file key, three bytes of the number and two of the generation, low byte first.
  TBytes buffer = info->Algorithm()->EncryptionKey();
  // Object 0x1234 gives 34 12 00 and generation 1 gives 01 00. A generation other than 0 is used
  // so that its place in the key shows too.
  for (uint8_t b : {0x34, 0x12, 0x00, 0x01, 0x00}) buffer.push_back(b);
  // The object key has five bytes more than the file key but at most 16. Here 16 + 5 is cut to 16,
  // so the whole digest is used; a 40-bit file key would take only its first 10 bytes.
  TBytes key = TdxMD5HashAlgorithm::Calculate(buffer);
  TBytes data = ToBytes("generation one");
  TBytes expected(data.size());
  // RC4 encrypts and decrypts with the same operation, so running it over any data gives what
  // Decrypt must return, and the length does not change.
  TdxRC4Cipher(key).Process(data.data(), expected.data(), data.size());
  EXPECT_EQ(info->Decrypt(data, 0x1234, 1), expected);
}

// Restrictions without an owner password must not hand owner rights to every reader.
TEST(SecurityHandler, RestrictionsWithoutOwnerPasswordGetARandomOne) {
  TdxPDFDocumentPermissions restricted = {pdpAllowPrint, pdpAllowPrintHighResolution};
  for (auto type : {eatRC40Bit, eatRC128Bit}) {
    SCOPED_TRACE(type);
    auto first = WriteEncryption(type, restricted, "", "");
    auto second = WriteEncryption(type, restricted, "", "");
    // The same inputs written twice must differ in /O, which shows that the owner password is
    // drawn anew for each dictionary.
    EXPECT_NE(PDFCast<TdxPDFSpecialBytes>(first->GetObject("O"))->Data(),
              PDFCast<TdxPDFSpecialBytes>(second->GetObject("O"))->Data());
    auto info = MakeRef<TdxPDFEncryptionInfo>(TestID(), first.get());
    // There is no callback, so this opens only if the handler tries a password by itself before
    // asking.
    ASSERT_TRUE(info->CheckPassword(0, nullptr));
    EXPECT_FALSE(info->IsOwnerKey());
    // Both printing permissions are in restricted and no copying one is, so the two answers must
    // differ.
    EXPECT_TRUE(info->AllowPrinting());
    EXPECT_FALSE(info->AllowContentExtraction());

    auto withUser = Open(WriteEncryption(type, restricted, "", "u").get(), "u");
    ASSERT_NE(withUser, nullptr);
    EXPECT_FALSE(withUser->IsOwnerKey());

    // Nothing restricted: the user password serves as owner password.
    auto open = Open(WriteEncryption(type, kAll, "", "u").get(), "u");
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->IsOwnerKey());
  }
}

TEST(SecurityHandler, AESIsNotWritten) {
  // Written out instead of EXPECT_THROW because the message is compared as well. The refusal has
  // to come from the constructor, before anything is written.
  try {
    TdxPDFEncryptionInfo writer(TestID(), kAll, "o", "u", eatAES);
    FAIL() << "AES writer created";
  } catch (const EdxPDFEncryptionException& e) {
    EXPECT_STREQ(e.what(), "The AES algorithm is not supported for file encryption");
  }
}

// 32 bytes, the length /O and /U have up to revision 4. The tests that use it need the right
// length only; no password is expected to match.
const char* const kHash32 = "<000102030405060708090a0b0c0d0e0f000102030405060708090a0b0c0d0e0f>";

// Leaves out /P and /Length, so that a test can set them through extra without a duplicate key.
std::string RC4Dictionary(const std::string& extra) {
  return std::string("<< /Filter /Standard /V 2 /R 3 /O ") + kHash32 + " /U " + kHash32 + " " +
         extra + " >>";
}

TEST(SecurityHandler, UnsupportedEncryptionRaisesTheEncryptionException) {
  // Entries of the correct length, so that the cases using them are refused for their version and
  // revision and not for a damaged hash.
  const std::string hashes = std::string(" /O ") + kHash32 + " /U " + kHash32;
  const std::string filters = " /CF << /StdCF << /CFM /AESV2 /Length 16 >> >> /StmF /StdCF";
  // The first five cases have no /O and /U. Since missing hashes raise another exception, the
  // version, revision and filter must be checked before the hashes are read.
  const std::string cases[] = {
      "<< /Filter /Standard /V 3 /R 3 >>",
      "<< /Filter /Standard /V 0 >>",
      "<< /Filter /Standard /V 6 /R 7 >>",
      "<< /Filter /Standard /R 3 >>",
      "<< /Filter /Adobe.PubSec /V 2 /R 3 /SubFilter /adbe.pkcs7.s5 >>",
      // Crypt filters are read for revision 4 only: AES data would be read as RC4.
      "<< /Filter /Standard /V 4 /R 9" + hashes + filters + " >>",
      "<< /Filter /Standard /V 4 /R 0" + hashes + filters + " >>",
      "<< /Filter /Standard /V 4 /R 3" + hashes + filters + " >>",
      "<< /Filter /Standard /V 4" + hashes + filters + " >>",
      // No salts outside revisions 5 and 6: no password could open these.
      "<< /Filter /Standard /V 5 /R 4 /O <01> /U <02> >>",
      "<< /Filter /Standard /V 5 /R 8 /O <01> /U <02> >>",
      "<< /Filter /Standard /V 5 /O <01> /U <02> >>",
  };
  // The constructor itself must throw, with this exact message; the text of the case is added to a
  // failure because the loop gives no other hint which one it was.
  for (const auto& text : cases) {
    auto dictionary = Dictionary(text);
    try {
      TdxPDFEncryptionInfo info(TestID(), dictionary.get());
      ADD_FAILURE() << "read: " << text;
    } catch (const EdxPDFEncryptionException& e) {
      EXPECT_STREQ(e.what(), "The document is encrypted with an unsupported security handler.")
          << text;
    }
  }
  // The RC4 classes read any revision with one of their two key algorithms.
  for (const char* revision : {"", "/R 1", "/R 7"}) {
    auto dictionary =
        Dictionary("<< /Filter /Standard /V 1 " + std::string(revision) + hashes + " >>");
    // Only reading the dictionary is tested here, no password is tried.
    EXPECT_NO_THROW(TdxPDFEncryptionInfo(TestID(), dictionary.get())) << revision;
  }
}

TEST(SecurityHandler, MalformedDictionariesAbortSilently) {
  // 31 bytes, one short of the length that is needed.
  const std::string shortHash = "<000102030405060708090a0b0c0d0e0f000102030405060708090a0b0c0d0e>";
  // These are damaged rather than unsupported, so they raise EdxPDFAbortException and not the
  // encryption exception of the test above. The second one has no /U at all.
  const std::string aborting[] = {
      "<< /Filter /Standard /V 2 /R 3 /O " + shortHash + " /U " + kHash32 + " >>",
      "<< /Filter /Standard /V 1 /R 2 /O " + std::string(kHash32) + " >>",
      // A crypt filter key length that is neither bytes nor bits.
      "<< /Filter /Standard /V 4 /R 4 /O " + std::string(kHash32) + " /U " + kHash32 +
          " /CF << /StdCF << /CFM /V2 /Length 3 >> >> /StmF /StdCF /StrF /StdCF >>",
      "<< /Filter /Standard /V 4 /R 4 /O " + std::string(kHash32) + " /U " + kHash32 +
          " /CF << /StdCF << /CFM /V2 /Length 200 >> >> /StmF /StdCF /StrF /StdCF >>",
  };
  for (const auto& text : aborting) {
    auto dictionary = Dictionary(text);
    EXPECT_THROW(TdxPDFEncryptionInfo(TestID(), dictionary.get()), EdxPDFAbortException) << text;
  }
  // Out-of-range key lengths and short AES strings give a wrong password, never a crash.
  const std::string tolerated[] = {
      RC4Dictionary("/Length 100000 /P -4"),
      RC4Dictionary("/Length 0 /P -4"),
      RC4Dictionary("/Length -8 /P -4"),
      "<< /Filter /Standard /V 5 /R 6 /O <0102> /U <0304> /P -4 >>",
      "<< /Filter /Standard /V 5 /R 6 /P -4 /CF << /StdCF << /CFM /AESV3 >> >> /StmF /StdCF >>",
      "<< /Filter /Standard /V 4 /R 4 /O " + std::string(kHash32) + " /U " + kHash32 +
          " /CF << /StdCF << /CFM /AESV3 >> >> /StmF /StdCF /StrF /StdCF >>",
  };
  for (const auto& text : tolerated) {
    auto dictionary = Dictionary(text);
    // Built outside any try block: an exception here fails the test, so the odd values have to be
    // accepted until a password is checked.
    TdxPDFEncryptionInfo info(TestID(), dictionary.get());
    // Two answers for two tries, so both are refused by comparison and neither by cancelling.
    EXPECT_FALSE(info.CheckPassword(2, Answers({"a", "b"}))) << text;
  }
}

TEST(SecurityHandler, PermissionsFromFlags) {
  struct Case {
    // The same flag bits mean different things by revision. At revision 3 each permission has a
    // bit of its own, at revision 2 only 4, 8, 16 and 32 count and each gives two permissions or
    // one, and at revision 1 nothing is granted even when all bits are set.
    int revision;
    // -3904 has the eight permission bits clear, so each row adds only what it tests. 4294967292
    // is 2^32 - 4, which as a signed 32-bit number is -4: the two lowest bits are clear and the
    // permission bits are all set.
    int64_t flags;
    TdxPDFDocumentPermissions permissions;
    // Expected answers of AllowPrinting and AllowContentExtraction. The first follows
    // high-resolution printing, the second follows copying, so a single permission in the set may
    // still give false.
    bool printing, extraction;
  } cases[] = {
      {3, -3904, kNone, false, false},
      {3, -1, kAll, true, true},
      // /P written as an unsigned number.
      {3, 4294967292, kAll, true, true},
      // Low-resolution printing alone does not allow printing.
      {3, -3904 | 4, {pdpAllowPrint}, false, false},
      {3, -3904 | 4 | 2048, {pdpAllowPrint, pdpAllowPrintHighResolution}, true, false},
      // Extraction for accessibility (bit 10) alone does not allow copying; bit 5 does.
      {3, -3904 | 512, {pdpAllowExtractContent}, false, false},
      {3, -3904 | 16, {pdpAllowCopyContent}, false, true},
      {3,
       -3904 | 8 | 32 | 256 | 1024,
       {pdpAllowEditContent, pdpAllowAddOrModifyTextAnnotations, pdpAllowFillFields,
        pdpAllowAssembleDocument},
       false,
       false},
      {2, -64 | 4, {pdpAllowPrint, pdpAllowPrintHighResolution}, true, false},
      {2, -64 | 16, {pdpAllowCopyContent, pdpAllowExtractContent}, false, true},
      {2,
       -64 | 8 | 32,
       {pdpAllowEditContent, pdpAllowAssembleDocument, pdpAllowAddOrModifyTextAnnotations,
        pdpAllowFillFields},
       false,
       false},
      {1, -1, kNone, false, false},
  };
  for (const auto& c : cases) {
    auto dictionary = Dictionary(RC4Dictionary("/P " + std::to_string(c.flags)));
    // RC4Dictionary already holds /R 3, so Add has to replace that entry for the row to be read at
    // its own revision. /V stays 2 in every row.
    dictionary->Add("R", MakeRef<TdxPDFInteger>(c.revision));
    TdxPDFEncryptionInfo info(TestID(), dictionary.get());
    SCOPED_TRACE(std::to_string(c.revision) + " " + std::to_string(c.flags));
    // Read without checking a password, so the result rests on /P and /R and not on owner rights.
    EXPECT_EQ(info.Permissions(), c.permissions);
    EXPECT_EQ(info.AllowPrinting(), c.printing);
    EXPECT_EQ(info.AllowContentExtraction(), c.extraction);
  }
}

TEST(SecurityHandler, PasswordLoop) {
  auto dictionary = WriteEncryption(eatRC128Bit, kNone, "o", "u");
  struct Case {
    // A positive limit is the number of prompts, 0 asks until an answer fits or the user cancels,
    // and a negative one never asks. With limit 3 the answers x, y, z use up the prompts and the
    // correct "u" is not reached.
    int limit;
    std::vector<std::string> answers;
    bool opened;
    // Includes the prompt at which the callback cancels, so an empty list of answers still makes
    // one call.
    int calls;
  } cases[] = {
      {3, {"x", "u"}, true, 2},
      {3, {"x", "y", "z", "u"}, false, 3},
      {0, {"a", "b", "c", "d", "e", "u"}, true, 6},
      {3, {}, false, 1},  // cancel at the first prompt
      {-1, {"u"}, false, 0},
  };
  for (const auto& c : cases) {
    int calls = 0;
    // A new handler for each case, so that none starts from one that has been opened before.
    TdxPDFEncryptionInfo info(TestID(), dictionary.get());
    EXPECT_EQ(info.CheckPassword(c.limit, Answers(c.answers, &calls)), c.opened) << c.limit;
    EXPECT_EQ(calls, c.calls) << c.limit;
  }
  TdxPDFEncryptionInfo withoutHandler(TestID(), dictionary.get());
  // No callback means nobody to ask, which counts as a refusal and not as an error.
  EXPECT_FALSE(withoutHandler.CheckPassword(3, nullptr));

  TdxPDFEncryptionInfo wrong(TestID(), dictionary.get());
  try {
    // The correct "u" would be third, but the limit of 2 ends the loop first, and this variant
    // turns the false result into an exception.
    wrong.CheckPasswordOrRaise(2, Answers({"a", "b", "u"}));
    FAIL() << "opened with a wrong password";
  } catch (const EdxPDFEncryptionException& e) {
    EXPECT_STREQ(e.what(), "The password you supplied is not correct.");
  }

  // The sender is the handler's algorithm; the owner password opens with owner rights.
  TdxPDFEncryptionInfo owner(TestID(), dictionary.get());
  TdxPDFCustomEncryptionAlgorithm* sender = nullptr;
  EXPECT_TRUE(
      owner.CheckPassword(3, [&](TdxPDFCustomEncryptionAlgorithm* s, std::string& password) {
        sender = s;
        password = "o";
        return true;
      }));
  EXPECT_EQ(sender, owner.Algorithm());
  EXPECT_TRUE(owner.IsOwnerKey());
  // The dictionary was written with kNone, so these rights can only come from the owner password.
  EXPECT_TRUE(owner.AllowPrinting());
  EXPECT_TRUE(owner.AllowContentExtraction());
}

TEST(SecurityHandler, EmptyPasswordsOpenWithoutAsking) {
  int calls = 0;
  // An empty user password opens as user; an empty owner password gives owner rights.
  TdxPDFEncryptionInfo user(TestID(), WriteEncryption(eatRC40Bit, kNone, "o", "").get());
  // Answers with an empty list cancels at the first prompt, so success already shows that nothing
  // was asked; calls confirms it for both handlers.
  EXPECT_TRUE(user.CheckPassword(3, Answers({}, &calls)));
  EXPECT_FALSE(user.IsOwnerKey());
  TdxPDFEncryptionInfo owner(TestID(), WriteEncryption(eatRC128Bit, kAll, "", "").get());
  EXPECT_TRUE(owner.CheckPassword(3, Answers({}, &calls)));
  EXPECT_TRUE(owner.IsOwnerKey());
  EXPECT_EQ(calls, 0);
}

// Revision 6 dictionaries written by qpdf (user "user", owner "owner") whose hashes end
// exactly where the rounds, counted from 1, reach 64 + the last byte of E - 32.
TEST(SecurityHandler, Revision6HashRoundsCountFromOne) {
  const char* const entries[] = {
      "/O "
      "<c011d3154178aeae91846e49226ce012340536f702953cfc1d8eb5dc304ec9bd086e17333caf577a95ea6264a91"
      "94fb1> "
      "/OE <668f8abf65c32e3dccbb5e3a4c722ae354d10f198871efe3d98ad2a1ccdd0a09> "
      "/Perms <d154480fd8dd82cbd3e335b548f1d7eb> "
      "/U "
      "<9b9819423726af5e48a1ff4bced0d1cd570b550af6d54d9e5dad6486f1d4a38f9952e7a84596fdadf55ed815272"
      "8be66> "
      "/UE <20a7dd5a03774c0ca9eb3acc9d805ab7b466ff57eda70e9845fcce018919a901>",
      "/O "
      "<c732df3f2fd9deccc41701e745dcbf62d879d355a28b1cfc53a4e7aa65d481d64c279ab61a46298be891651606d"
      "d7195> "
      "/OE <0a238131c404d18cb36fcf2c2fb650e8f61cb29706981d061b661ed2faa481d5> "
      "/Perms <b8db8f88af54334da93b68b7308f6970> "
      "/U "
      "<999f8220a039e559460087e756e1f3ef6f993c65563dfae852d77d6a529f30dd2f5b5e02a1e726a3205bbb663e9"
      "2673a> "
      "/UE <fb182b60c3411935560442d2e7e04570ec0756e783c01e3e621c6663831b4705>",
      "/O "
      "<ac875d67f5151ab3bd1b9717b5ee6ef7726b8922c78c9fe0baa5ee96b6264d082ba9a0781ec3eb8d8f44941542d"
      "87a65> "
      "/OE <8ae69d01723ed07e423abd7a7ddb2033a4d6960f4587d56f38ae098b51c2bc8f> "
      "/Perms <31da3e6697b86f0a1f43492938631ad6> "
      "/U "
      "<65ed1aec12ab156bc8bff39ef12021e3a0450714028fa0510f96e9d2e436b278b15a341f45bc23ca3b1cdebf8f7"
      "98171> "
      "/UE <1f57e30aee2ddc76601c48cf58fbceb8324bb955d17713e8eb0d151454bf0e61>",
  };
  for (const char* text : entries) {
    // The fixed part is the same for the three entries: AES-256 crypt filters for strings and
    // streams. Only the hashes and wrapped keys differ, as these depend on random salts.
    auto dictionary = Dictionary(
        std::string("<< /Filter /Standard /V 5 /R 6 /Length 256 /P -2084 /StmF /StdCF /StrF /StdCF "
                    "/CF << /StdCF << /AuthEvent /DocOpen /CFM /AESV3 /Length 32 >> >> ") +
        text + " >>");
    // The empty braces pass a default document ID: revision 6 does not use the ID in its keys,
    // unlike the RC4 revisions.
    auto user = Open(dictionary.get(), "user", {});
    ASSERT_NE(user, nullptr) << text;
    EXPECT_FALSE(user->IsOwnerKey());
    auto owner = Open(dictionary.get(), "owner", {});
    ASSERT_NE(owner, nullptr) << text;
    EXPECT_TRUE(owner->IsOwnerKey());
    // The user password unwraps the file key from /UE and the owner password from /OE. Equal
    // results show that both hashes came out right, for the validation salt as well as for the key
    // salt.
    EXPECT_EQ(owner->Algorithm()->EncryptionKey(), user->Algorithm()->EncryptionKey());
  }
}

// A /V 4 dictionary with AES-128 crypt filters, keyed like the RC4-128 one it is made from.
class AESFilters : public ::testing::Test {
 protected:
  RefPtr<TdxPDFDictionary> Make(const char* streamFilter, const char* stringFilter) {
    auto dictionary = WriteEncryption(eatRC128Bit, kAll, "o", "u");
    // /O, /U and /P stay as written for revision 3. They still fit, because with encrypted
    // metadata, the default, revision 4 derives a 128-bit file key in the same way.
    dictionary->Add("V", MakeRef<TdxPDFInteger>(4));
    dictionary->Add("R", MakeRef<TdxPDFInteger>(4));
    dictionary->Add("CF", MiniPdf::ParseObject(
                              "<< /StdCF << /CFM /AESV2 /Length 16 /AuthEvent /DocOpen >> >>"));
    // A null pointer leaves the entry out, which is not the same as naming /Identity and tests the
    // default.
    if (streamFilter) dictionary->Add("StmF", MakeRef<TdxPDFName>(streamFilter));
    if (stringFilter) dictionary->Add("StrF", MakeRef<TdxPDFName>(stringFilter));
    return dictionary;
  }

  // IV + AES-128-CBC of data with the object's key (MD5 of file key, number, generation, "sAlT").
  static TBytes EncryptAES(const TdxPDFEncryptionInfo& info, const TBytes& data, int32_t number,
                           bool pad = true) {
    TBytes buffer = info.Algorithm()->EncryptionKey();
    // The number goes in low byte first, then two zero bytes for the generation: object 12 gives
    // 0C 00 00 00 00. Callers must therefore decrypt with generation 0.
    for (uint8_t b :
         {uint8_t(number), uint8_t(number >> 8), uint8_t(number >> 16), uint8_t(0), uint8_t(0)})
      buffer.push_back(b);
    // The four extra bytes are what sets an AES object key apart from the RC4 one for the same
    // object.
    for (char c : std::string("sAlT")) buffer.push_back(static_cast<uint8_t>(c));
    // 16 characters, one AES block, as CBC needs.
    TBytes iv = ToBytes("0123456789abcdef");
    IdxCryptoKeyPtr key =
        TdxCryptoKey::Create(nullptr, TdxMD5HashAlgorithm::Calculate(buffer), CALG_AES_128);
    key->SetIV(iv);
    // The vector goes in front of the ciphertext, where the reader looks for it, so Encrypt has to
    // append to output and not replace it.
    TBytes output = iv;
    // Without padding the data must fill whole blocks; the callers pass 0 or 32 bytes then.
    TdxCipher::Encrypt(*key, data, output, pad);
    return output;
  }

  // 39 bytes, so padding adds 9 to reach 48, and with the vector the encrypted form has 64. Both
  // chaining and the removal of padding are put to use.
  const TBytes FPlain = ToBytes("A stream, longer than one block of AES.");
};

TEST_F(AESFilters, StringsFollowStrFAndStreamsStmF) {
  struct Case {
    // The filter names written to /StmF and /StrF, null for a missing entry. The mixed rows would
    // fail if strings and streams shared one filter.
    const char *streamFilter, *stringFilter;
    bool decryptStreams, decryptStrings;
  } cases[] = {
      {"StdCF", "StdCF", true, true},
      {"StdCF", "Identity", true, false},
      {"Identity", "StdCF", false, true},
      // Both default to /Identity.
      {nullptr, nullptr, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.streamFilter ? c.streamFilter : "-") + "/" +
                 (c.stringFilter ? c.stringFilter : "-"));
    auto info = Open(Make(c.streamFilter, c.stringFilter).get(), "u");
    ASSERT_NE(info, nullptr);
    TBytes encrypted = EncryptAES(*info, FPlain, 12);
    // Under /Identity the bytes must come back untouched, with the vector still in front. The
    // object number 12 has to match the one used to encrypt.
    EXPECT_EQ(info->Decrypt(encrypted, 12, 0), c.decryptStreams ? FPlain : encrypted);
    EXPECT_EQ(info->DecryptString(encrypted, 12, 0), c.decryptStrings ? FPlain : encrypted);
  }
}

TEST_F(AESFilters, ShortDataAndBadPadding) {
  auto info = Open(Make("StdCF", "StdCF").get(), "u");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->Algorithm()->CryptMethodVersion(), cmvAESV2);
  // The initialisation vector alone is the empty string; less than that is nothing.
  EXPECT_TRUE(info->DecryptString(EncryptAES(*info, {}, 3, false), 3, 0).empty());
  // Five bytes cannot hold the 16-byte vector, and the result is empty instead of an exception.
  EXPECT_TRUE(info->DecryptString(ToBytes("short"), 3, 0).empty());
  // Padded empty data is a full block of padding after the vector, 32 bytes in all, and the whole
  // block has to be removed.
  EXPECT_EQ(info->DecryptString(EncryptAES(*info, {}, 3), 3, 0), TBytes{});
  // No valid padding at the end: the last block stays, padding bytes and all.
  TBytes unpadded(32, 0x41);
  // Padding ends in its own length, 1 to 16, so a final 0 can never be valid. The other bytes,
  // 0x41 or 65, are out of that range too.
  unpadded.back() = 0;
  // The second run shows that failed padding leaves nothing behind in the handler that would
  // change the next result.
  for (int run = 0; run < 2; ++run)
    EXPECT_EQ(info->Decrypt(EncryptAES(*info, unpadded, 3, false), 3, 0), unpadded);
}

}  // namespace
