// Reads both XML formats of form data: XFDF and the plain XML format.
#include <cstring>
#include <string>

#include <pugixml.hpp>

#include "pdf/base/utils/pdf_utils.h"
#include "pdf/interactive/form_data/form_data.h"
#include "pdf/interactive/form_data/form_data_reader.h"
#include "pdf/interactive/form_data/xml_form_data_names.h"
#include "pdf/interactive/interactive_limits.h"
#include "platform/stream.h"

namespace {

bool IsField(pugi::xml_node element) {
  return std::strcmp(element.name(), "field") == 0;
}

std::string EntryName(pugi::xml_node element) {
  if (pugi::xml_attribute name = element.attribute("name")) return name.value();
  const std::string transition = std::string(TdxXMLFormDataNames::TransitionNamespace) + "original";
  if (pugi::xml_attribute original = element.attribute(transition.c_str())) return original.value();
  if (pugi::xml_attribute original = element.attribute("xfdf:original")) return original.value();
  return element.name();
}

// One entry: its values are the texts of its child elements. A child "field"
// is no value but an entry of its own below this one: XFDF writes a field's
// kids that way.
void ReadEntry(TdxPDFFormData& root, pugi::xml_node element, const std::string* parentName,
               int depth) {
  if (depth >= TdxPDFInteractiveLimits::MaxFormDataDepth) TdxPDFUtils::Abort();
  const std::string name = parentName ? *parentName + "." + EntryName(element) : EntryName(element);
  TdxPDFFormData* node = nullptr;
  int valueCount = 0;
  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element && !IsField(child)) ++valueCount;
  if (valueCount == 0) {
    // An element that only holds kids has no value of its own to give.
    bool hasKids = element.child("field");
    if (!hasKids) root.GetItem(name)->SetValue(element.text().get());
  } else if (valueCount == 1) {
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
      if (child.type() == pugi::node_element && !IsField(child))
        root.GetItem(name)->SetValue(child.text().get());
  } else {
    node = root.GetItem(name);
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
      if (child.type() == pugi::node_element && !IsField(child))
        node->ValueHolder().AddValue(child.text().get());
  }
  for (pugi::xml_node kid = element.child("field"); kid; kid = kid.next_sibling("field"))
    ReadEntry(root, kid, &name, depth + 1);
}

}  // namespace

void TdxPDFFormDataReader::ReadXML(TStream& stream) {
  const TBytes data = ReadData(stream);
  pugi::xml_document document;
  // The document type is parsed only to be refused: form data never need
  // one, and no entity of it is ever expanded or loaded.
  const pugi::xml_parse_result result = document.load_buffer(
      data.data(), data.size(), pugi::parse_default | pugi::parse_doctype, pugi::encoding_auto);
  if (!result) TdxPDFUtils::Abort();
  for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling())
    if (node.type() == pugi::node_doctype) TdxPDFUtils::Abort();
  pugi::xml_node fields = document.child("fields");
  if (!fields) {
    pugi::xml_node xfdf = document.child("xfdf");
    if (!xfdf) return;
    fields = xfdf.child("fields");
    if (!fields) return;
  }
  for (pugi::xml_node element = fields.first_child(); element; element = element.next_sibling())
    if (element.type() == pugi::node_element) ReadEntry(FRoot, element, nullptr, 0);
}
