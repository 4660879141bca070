/*
 * Keeps a document's descriptive data in two forms: the texts and dates of the information
 * dictionary, and an XMP packet held as a pugixml tree. Each is read from its own source, and
 * reading one does not touch the other. Update rebuilds the tree from the information object, and
 * the metadata's Write serializes whatever tree is there at that moment. Writing the information
 * object stamps its dates, so a packet built before that write carries the earlier ones.
 */
#include "pdf/document/model/document_information.h"

#include <pugixml.hpp>

#include <cstdio>
#include <cstring>
#include <sstream>

#include "pdf/base/objects/encryption_info.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"

// TdxPDFDocumentInformation

void TdxPDFDocumentInformation::Initialize() {
  FVersion = v1_7;
}

// Assigns the fields directly instead of through SetText, so loading a file does not report a data
// change.
void TdxPDFDocumentInformation::DoRead(TdxPDFDictionary* dictionary) {
  FAuthor = dictionary->GetTextString("Author");
  FApplication = dictionary->GetTextString("Creator");
  FKeywords = dictionary->GetTextString("Keywords");
  FProducer = dictionary->GetTextString("Producer");
  FSubject = dictionary->GetTextString("Subject");
  FTitle = dictionary->GetTextString("Title");
  FCreationDate = dictionary->GetDate("CreationDate");
  FModificationDate = dictionary->GetDate("ModDate");
}

void TdxPDFDocumentInformation::SetText(std::string& field, const std::string& value) {
  if (field == value) return;
  field = value;
  NotifyDataChanged();
}

void TdxPDFDocumentInformation::Write(TdxPDFWriterHelper& helper,
                                      TdxPDFWriterDictionary& dictionary) {
  TdxPDFObject::Write(helper, dictionary);
  // A save changes the file, not the time it was made.
  const TdxPDFDateTime now = TdxPDFDateTime::Now();
  // The stamps go into the fields themselves, so after a save the getters return the written
  // times. A creation date that was read or set stays as it is; only a null one takes the current
  // time.
  if (FCreationDate.IsNull()) FCreationDate = now;
  FModificationDate = now;
  dictionary.Add("Author", FAuthor);
  dictionary.Add("Creator", FApplication);
  dictionary.Add("Keywords", FKeywords);
  dictionary.Add("Producer", FProducer);
  dictionary.Add("Subject", FSubject);
  dictionary.Add("Title", FTitle);
  dictionary.AddDate("CreationDate", FCreationDate);
  dictionary.AddDate("ModDate", FModificationDate);
}

// TdxPDFXMLPacket

namespace {

const char kPacketHeader[] =
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\r\n";
const char kPacketTrailer[] = "\r\n<?xpacket end=\"w\"?>";

// The instant on the UTC clock, as the "Z" the packet writes says.
std::string FormatXMPDate(const TdxPDFDateTime& date) {
  // Moving to offset 0 before taking the clock fields is what makes the literal Z true: 14:30:05
  // at +02:00 is written as 12:30:05.000Z. Milliseconds are always written as 000.
  TdxPDFDateTime::TClock clock = date.WithOffset(0).Clock();
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.000Z", clock.Year, clock.Month,
                clock.Day, clock.Hour, clock.Minute, clock.Second);
  return text;
}

// Lets pugixml append to a byte vector. The serializer may call write several times for one
// document, so each block goes at the end. The vector is not owned and must outlive the writer.
struct TBytesWriter : pugi::xml_writer {
  TBytes* Output;
  explicit TBytesWriter(TBytes* output) : Output(output) {}
  void write(const void* data, size_t size) override {
    const auto* bytes = static_cast<const uint8_t*>(data);
    Output->insert(Output->end(), bytes, bytes + size);
  }
};

}  // namespace

struct TdxPDFXMLPacket::TImpl {
  pugi::xml_document Document;
};

TdxPDFXMLPacket::TdxPDFXMLPacket() : FImpl(std::make_unique<TImpl>()) {}
// Defined here because destroying the unique_ptr needs the complete TImpl, which the header only
// declares.
TdxPDFXMLPacket::~TdxPDFXMLPacket() = default;

void TdxPDFXMLPacket::Clear() {
  FImpl->Document.reset();
}

// Only an element counts as content: a tree holding nothing but comments is still empty.
bool TdxPDFXMLPacket::IsEmpty() const {
  return !FImpl->Document.document_element();
}

bool TdxPDFXMLPacket::Load(const TBytes& data) {
  Clear();
  // Processing instructions (the packet's header and trailer) are skipped by default.
  pugi::xml_parse_result result = FImpl->Document.load_buffer(
      data.data(), data.size(), pugi::parse_default, pugi::encoding_auto);
  if (result) return true;
  // pugixml keeps the nodes parsed before an error, so a failed load has to drop that partial
  // tree.
  Clear();
  return false;
}

TBytes TdxPDFXMLPacket::Save() const {
  TBytes output(kPacketHeader, kPacketHeader + std::strlen(kPacketHeader));
  TBytesWriter writer(&output);
  // The XML declaration is suppressed because it may stand only at the very start of a document,
  // and the packet header is already there.
  FImpl->Document.save(writer, "  ", pugi::format_indent | pugi::format_no_declaration,
                       pugi::encoding_utf8);
  // The tree ends with a line break of its own.
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  // The trailer starts with its own line break, so stripping the tree's avoids a blank line. For
  // an empty tree the loop strips the header's break instead, and header and trailer still end up
  // on two consecutive lines.
  output.insert(output.end(), kPacketTrailer, kPacketTrailer + std::strlen(kPacketTrailer));
  return output;
}

std::string TdxPDFXMLPacket::GetValue(std::string_view name) const {
  // Compares the name as spelled in the document, prefix included; the namespace address is not
  // consulted. A title stored under a prefix other than dc is not found as dc:title.
  std::string query = "//*[name()='" + std::string(name) + "']";
  pugi::xpath_node found;
  try {
    found = FImpl->Document.select_node(query.c_str());
  } catch (const pugi::xpath_exception&) {
    // A name that makes the query malformed reads as an absent value.
    return {};
  }
  pugi::xml_node node = found.node();
  if (!node) return {};
  // List properties keep their text in nested items, so the search covers all descendants, not
  // just children. With two authors in dc:creator only the first is returned.
  if (pugi::xml_node item =
          node.find_node([](pugi::xml_node n) { return std::strcmp(n.name(), "rdf:li") == 0; }))
    return item.text().get();
  return node.text().get();
}

// Starts from an empty tree, so properties loaded from a file that the information object does not
// hold are lost.
void TdxPDFXMLPacket::Build(const TdxPDFDocumentInformation& information) {
  Clear();
  pugi::xml_node meta = FImpl->Document.append_child("x:xmpmeta");
  meta.append_attribute("xmlns:x") = "adobe:ns:meta/";
  meta.append_attribute("x:xmptk") = "XMP Core 5.5.0";
  pugi::xml_node rdf = meta.append_child("rdf:RDF");
  rdf.append_attribute("xmlns:rdf") = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
  pugi::xml_node description = rdf.append_child("rdf:Description");
  description.append_attribute("rdf:about") = "";
  description.append_attribute("xmlns:dc") = "http://purl.org/dc/elements/1.1/";
  description.append_attribute("xmlns:pdf") = "http://ns.adobe.com/pdf/1.3/";
  description.append_attribute("xmlns:xmp") = "http://ns.adobe.com/xap/1.0/";
  auto addText = [&](const char* name, const std::string& value) {
    if (!value.empty()) description.append_child(name).text() = value.c_str();
  };
  auto addDate = [&](const char* name, const TdxPDFDateTime& date) {
    if (!date.IsNull()) addText(name, FormatXMPDate(date));
  };
  // Wraps the value as property, container, item: a title "Report" becomes dc:title / rdf:Alt /
  // rdf:li. XMP language alternatives need a language on each item, hence x-default for these.
  auto addList = [&](const char* name, const char* kind, const std::string& value, bool lang) {
    if (value.empty()) return;
    pugi::xml_node item = description.append_child(name).append_child(kind).append_child("rdf:li");
    if (lang) item.append_attribute("xml:lang") = "x-default";
    item.text() = value.c_str();
  };
  addDate("xmp:CreateDate", information.CreationDate());
  addText("xmp:CreatorTool", information.Application());
  addDate("xmp:ModifyDate", information.ModificationDate());
  addText("pdf:Producer", information.Producer());
  addText("pdf:Keywords", information.Keywords());
  // The author text goes in as a single item, even when it lists several people.
  addList("dc:creator", "rdf:Seq", information.Author(), false);
  addList("dc:description", "rdf:Alt", information.Subject(), true);
  addList("dc:title", "rdf:Alt", information.Title(), true);
  description.append_child("dc:format").text() = "application/pdf";
}

// TdxPDFMetadata

TdxPDFMetadata::~TdxPDFMetadata() = default;

// The other methods dereference FData without a test, so this must have run before any of them.
void TdxPDFMetadata::CreateSubObjects() {
  FData = std::make_unique<TdxPDFXMLPacket>();
}

void TdxPDFMetadata::Clear() {
  FData->Clear();
}

void TdxPDFMetadata::ReadFromStream(TdxPDFStream* stream) {
  Clear();
  if (!stream) return;
  // Taking over the stream's object number ties this object to the one in the file. A null stream
  // leaves the number alone and the packet empty.
  SetNumber(stream->Number());
  FData->Load(stream->UncompressedData());
}

void TdxPDFMetadata::Update(const TdxPDFDocumentInformation& information) {
  FData->Build(information);
}

void TdxPDFMetadata::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  TdxPDFObject::Write(helper, dictionary);
  dictionary.AddName("Subtype", "XML");
  IdxPDFEncryptionInfo* encryption = helper.EncryptionInfo();
  // The last argument is true only when encryption info exists and asks for metadata to be
  // encrypted.
  dictionary.SetStreamData(FData->Save(), false, encryption && encryption->EncryptMetadata());
}
