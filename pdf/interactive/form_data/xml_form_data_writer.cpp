// The two XML formats of form data: XFDF and the plain XML format.
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "pdf/interactive/form_data/form_data_writer.h"
#include "pdf/interactive/form_data/xml_form_data_names.h"
#include "platform/stream.h"

namespace {

class TdxXMLStreamWriter : public pugi::xml_writer {
 public:
  explicit TdxXMLStreamWriter(TStream& stream) : FStream(stream) {}
  void write(const void* data, size_t size) override {
    FStream.WriteBuffer(data, static_cast<int64_t>(size));
  }

 private:
  TStream& FStream;
};

void AddValues(pugi::xml_node element, const std::vector<std::string>& values) {
  for (const std::string& value : values) element.append_child("value").text().set(value.c_str());
}

// UTF-8 without a byte order mark; the declaration ends in CR LF so that the
// content tells the format.
void Save(const pugi::xml_document& document, TStream& stream) {
  static constexpr char declaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
  stream.WriteBuffer(declaration, sizeof declaration - 1);
  TdxXMLStreamWriter writer(stream);
  document.save(writer, "  ", pugi::format_indent | pugi::format_no_declaration,
                pugi::encoding_utf8);
}

}  // namespace

void TdxPDFFormDataWriter::WriteXFDF(TStream& stream) {
  pugi::xml_document document;
  pugi::xml_node root = document.append_child("xfdf");
  root.append_attribute("xmlns") = TdxXMLFormDataNames::XFDFNamespace;
  pugi::xml_node fields = root.append_child("fields");
  ForEachItem([&fields](const std::string& name, const std::vector<std::string>& values) {
    pugi::xml_node field = fields.append_child("field");
    field.append_attribute("name") = name.c_str();
    AddValues(field, values);
  });
  Save(document, stream);
}

void TdxPDFFormDataWriter::WriteXML(TStream& stream) {
  pugi::xml_document document;
  pugi::xml_node fields = document.append_child("fields");
  fields.append_attribute("xmlns:xfdf") = TdxXMLFormDataNames::TransitionNamespace;
  ForEachItem([&fields](const std::string& name, const std::vector<std::string>& values) {
    const std::string elementName = TdxXMLFormDataNames::ElementName(name);
    pugi::xml_node entry = fields.append_child(elementName.c_str());
    // The full name goes along whenever the element's name cannot carry it.
    if (elementName != name) entry.append_attribute("xfdf:original") = name.c_str();
    AddValues(entry, values);
  });
  Save(document, stream);
}
