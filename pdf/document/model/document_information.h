#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "pdf/base/geometry/pdf_graphics_types.h"
#include "pdf/base/utils/pdf_date_time.h"
#include "pdf/document/objects/pdf_object.h"
#include "platform/bytes.h"

class TdxPDFStream;

// The trailer's /Info dictionary, with the file facts the application shows.
class TdxPDFDocumentInformation : public TdxPDFObject {
 public:
  static constexpr std::string_view ClassTypeName = "Info";
  using TdxPDFObject::TdxPDFObject;
  using TdxPDFObject::Write;
  // Written without /Type.
  std::string GetTypeName() const override { return {}; }

  const std::string& Application() const { return FApplication; }
  const std::string& Author() const { return FAuthor; }
  const std::string& Keywords() const { return FKeywords; }
  const std::string& Producer() const { return FProducer; }
  const std::string& Subject() const { return FSubject; }
  const std::string& Title() const { return FTitle; }
  // Setters report a data change when the value differs.
  void SetApplication(const std::string& value) { SetText(FApplication, value); }
  void SetAuthor(const std::string& value) { SetText(FAuthor, value); }
  void SetKeywords(const std::string& value) { SetText(FKeywords, value); }
  void SetProducer(const std::string& value) { SetText(FProducer, value); }
  void SetSubject(const std::string& value) { SetText(FSubject, value); }
  void SetTitle(const std::string& value) { SetText(FTitle, value); }

  const TdxPDFDateTime& CreationDate() const { return FCreationDate; }
  const TdxPDFDateTime& ModificationDate() const { return FModificationDate; }
  void SetCreationDate(const TdxPDFDateTime& value) { FCreationDate = value; }
  void SetModificationDate(const TdxPDFDateTime& value) { FModificationDate = value; }

  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& value) { FFileName = value; }
  int64_t FileSize() const { return FFileSize; }
  void SetFileSize(int64_t value) { FFileSize = value; }
  TdxPDFVersion Version() const { return FVersion; }
  void SetVersion(TdxPDFVersion value) { FVersion = value; }

  // Stamps the modification date (and the creation date when there is none)
  // with the current time, then writes the texts and dates.
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void Initialize() override;
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  void SetText(std::string& field, const std::string& value);

  std::string FApplication;
  std::string FAuthor;
  TdxPDFDateTime FCreationDate;
  std::string FKeywords;
  TdxPDFDateTime FModificationDate;
  std::string FProducer;
  std::string FSubject;
  std::string FTitle;
  std::string FFileName;
  int64_t FFileSize = 0;
  TdxPDFVersion FVersion = v1_7;
};

// An XMP packet: an XML document saved between the packet header and trailer.
class TdxPDFXMLPacket {
 public:
  TdxPDFXMLPacket();
  ~TdxPDFXMLPacket();
  TdxPDFXMLPacket(const TdxPDFXMLPacket&) = delete;
  TdxPDFXMLPacket& operator=(const TdxPDFXMLPacket&) = delete;

  void Clear();
  bool IsEmpty() const;
  // False (and the packet empty) when the bytes are no well-formed XML.
  bool Load(const TBytes& data);
  // Header, the tree as indented UTF-8, trailer.
  TBytes Save() const;
  // The text of the first element of that qualified name, or of its first
  // rdf:li; empty when there is none.
  std::string GetValue(std::string_view name) const;
  void Build(const TdxPDFDocumentInformation& information);

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

// The catalog's /Metadata stream.
class TdxPDFMetadata : public TdxPDFObject {
 public:
  static constexpr std::string_view ClassTypeName = "Metadata";
  using TdxPDFObject::TdxPDFObject;
  using TdxPDFObject::Write;
  ~TdxPDFMetadata() override;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }

  TdxPDFXMLPacket& Data() const { return *FData; }
  void Clear();
  // The stream's data (decrypted only when the file encrypts its metadata),
  // loaded as XML; a packet that does not parse leaves the metadata empty.
  void ReadFromStream(TdxPDFStream* stream);
  // The packet made anew from the information object.
  void Update(const TdxPDFDocumentInformation& information);

  // A stream: /Subtype /XML, the packet uncompressed.
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void CreateSubObjects() override;

 private:
  std::unique_ptr<TdxPDFXMLPacket> FData;
};
