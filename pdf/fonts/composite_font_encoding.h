#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "pdf/document/resources/font_base.h"

class TdxPDFCharacterMapping;
class TdxPDFDocumentRepository;

// The encoding of a Type 0 font: a CMap that cuts shown strings into codes
// of one or more bytes and gives each its CID.
class TdxPDFCompositeFontEncoding : public TdxPDFCustomEncoding {
 public:
  using TdxPDFCustomEncoding::TdxPDFCustomEncoding;

  // The encoding of an /Encoding value: none gives Identity-H, a name an
  // identity or predefined CMap, a stream (or its dictionary) an embedded
  // CMap; any other kind null.
  static RefPtr<TdxPDFCompositeFontEncoding> Parse(TdxPDFDocumentRepository* repository,
                                                   TdxPDFBase* sourceObject);
  bool ShouldUseEmbeddedFontEncoding() const override { return false; }
  // The Unicode text of a code when the CMap itself tells it (the predefined
  // UCS-2 and UTF-16 CMaps); empty otherwise.
  virtual std::u16string GetUnicode(const TBytes&) const { return {}; }
};

// Two-byte codes that are their own CIDs.
class TdxPDFCustomIdentityEncoding : public TdxPDFCompositeFontEncoding {
 public:
  using TdxPDFCompositeFontEncoding::TdxPDFCompositeFontEncoding;
  std::string GetBaseEncodingName() const override { return GetTypeName(); }
  bool CanBeWrittenAsName() const override { return true; }
  TdxPDFStringCommandData GetStringData(const TBytes& bytes,
                                        const std::vector<double>& glyphOffsets) const override;
};

class TdxPDFHorizontalIdentityEncoding : public TdxPDFCustomIdentityEncoding {
 public:
  static constexpr std::string_view ClassTypeName = "Identity-H";
  using TdxPDFCustomIdentityEncoding::TdxPDFCustomIdentityEncoding;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
};

class TdxPDFVerticalIdentityEncoding : public TdxPDFCustomIdentityEncoding {
 public:
  static constexpr std::string_view ClassTypeName = "Identity-V";
  using TdxPDFCustomIdentityEncoding::TdxPDFCustomIdentityEncoding;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  bool IsVertical() const override { return true; }
};

// A CMap known by name only: no code tables come with it. The Unicode CMaps
// among them (UCS-2 and UTF-16) cut strings into their two-byte codes (four
// for a surrogate pair), whose text is the code itself.
class TdxPDFPredefinedCompositeFontEncoding : public TdxPDFCompositeFontEncoding {
 public:
  TdxPDFPredefinedCompositeFontEncoding(TdxPDFObject* parent, std::string name = {})
      : TdxPDFCompositeFontEncoding(parent), FName(std::move(name)) {}

  const std::string& Name() const { return FName; }
  std::string GetBaseEncodingName() const override { return FName; }
  bool CanBeWrittenAsName() const override { return true; }
  bool IsVertical() const override;
  bool IsUnicodeCMap() const;
  TdxPDFStringCommandData GetStringData(const TBytes& bytes,
                                        const std::vector<double>& glyphOffsets) const override;
  std::u16string GetUnicode(const TBytes& code) const override;
  void Write(TdxPDFWriterHelper&, TdxPDFWriterDictionary&) override { RaiseWriteNotSupported(); }

  static const std::vector<std::string_view>& HorizontalNames();
  static const std::vector<std::string_view>& VerticalNames();

 private:
  std::string FName;
};

// A CMap embedded as a stream; vertical when it says /WMode 1.
class TdxPDFCustomCompositeFontEncoding : public TdxPDFCompositeFontEncoding {
 public:
  explicit TdxPDFCustomCompositeFontEncoding(TdxPDFObject* parent);
  ~TdxPDFCustomCompositeFontEncoding() override;

  void ReadCMap(TdxPDFDictionary* dictionary, const TBytes& data);
  const std::string& Name() const { return FName; }
  TdxPDFCompositeFontEncoding* BaseEncoding() const { return FBaseEncoding.get(); }
  // Null when the CMap could not be read.
  const TdxPDFCharacterMapping* CharacterMapping() const { return FCharacterMapping.get(); }
  TdxPDFCIDSystemInfo* CIDSystemInfo() const { return FCIDSystemInfo.get(); }
  bool IsVertical() const override { return FWMode == 1; }
  // Through the CMap; a CMap that could not be read cuts two-byte codes.
  TdxPDFStringCommandData GetStringData(const TBytes& bytes,
                                        const std::vector<double>& glyphOffsets) const override;
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void CreateSubObjects() override;

 private:
  std::string FName;
  RefPtr<TdxPDFCompositeFontEncoding> FBaseEncoding;
  std::unique_ptr<TdxPDFCharacterMapping> FCharacterMapping;
  RefPtr<TdxPDFCIDSystemInfo> FCIDSystemInfo;
  TBytes FData;
  int FWMode = 0;
};
