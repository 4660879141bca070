#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/interactive_form.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/interactive/interactive_form_field_kinds.h"
#include "tools/qvpdf-tool/tool_commands.h"

namespace {

const char* KindText(TdxPDFInteractiveFormFieldType type) {
  switch (type) {
    case ftPushButton:
      return "pushbutton";
    case ftCheckBox:
      return "checkbox";
    case ftRadioGroup:
      return "radio";
    case ftListBox:
      return "listbox";
    case ftComboBox:
      return "combobox";
    case ftText:
      return "text";
    case ftSignature:
      return "signature";
    default:
      return "unknown";
  }
}

// A value on one line: line breaks, tabs and backslashes escaped.
std::string Escape(const std::string& text) {
  std::string result;
  for (char c : text) {
    if (c == '\\')
      result += "\\\\";
    else if (c == '\n')
      result += "\\n";
    else if (c == '\r')
      result += "\\r";
    else if (c == '\t')
      result += "\\t";
    else
      result += c;
  }
  return result;
}

// The page (from 1) of the field's first widget; 0 for none.
int FirstPage(TdxPDFDocument& document, TdxPDFInteractiveFormField* field) {
  std::vector<TdxPDFInteractiveFormField*> fields{field};
  for (const auto& kid : field->Kids()) fields.push_back(kid.get());
  for (TdxPDFInteractiveFormField* item : fields)
    if (TdxPDFPage* page = item->WidgetPage()) {
      const int index = document.Catalog()->Pages()->IndexOf(page);
      if (index >= 0) return index + 1;
    }
  return 0;
}

// The fields a user fills: named, of a kind, with their unnamed widget kids;
// plain nodes are walked through.
void CollectTerminalFields(const std::vector<RefPtr<TdxPDFInteractiveFormField>>& fields,
                           std::vector<TdxPDFInteractiveFormField*>& result) {
  for (const auto& field : fields) {
    if (field->Name().empty()) continue;
    if (field->FieldType() == ftNode) {
      CollectTerminalFields(field->Kids(), result);
      continue;
    }
    result.push_back(field.get());
  }
}

}  // namespace

// qvpdf-tool form FILE [--password PW]: one line per field: full name, kind,
// value, flags (hexadecimal) and page (from 1; 0 for none), tab-separated.
int Form(int argc, char** argv) {
  std::string fileName;
  TdxPDFDocument document;
  if (int status = LoadDocumentArgument(argc, argv, document, fileName)) return status;
  try {
    TdxPDFInteractiveFormFieldKinds::Register();
    TdxPDFInteractiveForm* form = document.Catalog()->InteractiveForm();
    std::vector<TdxPDFInteractiveFormField*> fields;
    CollectTerminalFields(form->Fields(), fields);
    for (TdxPDFInteractiveFormField* field : fields)
      std::printf("%s\t%s\t%s\t%x\t%d\n", Escape(field->FullName()).c_str(),
                  KindText(field->FieldType()), Escape(field->EditValueText()).c_str(),
                  field->GetFlags(), FirstPage(document, field));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
