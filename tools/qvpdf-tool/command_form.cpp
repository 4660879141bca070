#include <cstdio>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "pdf/document/document.h"
#include "pdf/interactive/form.h"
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

// The text of a --set value: \n stands for a line break (the lines of a multi-select list).
std::string Unescape(const std::string& text) {
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char next = text[++i];
      result += next == 'n' ? '\n' : next == 't' ? '\t' : next;
    } else {
      result += text[i];
    }
  }
  return result;
}

void List(TdxPDFForm& form) {
  const std::vector<std::string> names = form.FieldNames();
  for (const std::string& name : names) {
    std::shared_ptr<TdxPDFCustomField> field = form.GetField(name);
    int page = 0;
    for (const auto& widget : field->Widgets())
      if (TdxPDFPageRect bounds = widget->Bounds(); bounds.IsValid()) {
        page = bounds.FPageIndex + 1;
        break;
      }
    TdxPDFInteractiveFormField* interactive = field->InteractiveField();
    std::printf("%s\t%s\t%s\t%x\t%d\n", Escape(name).c_str(), KindText(field->FieldType()),
                Escape(field->ValueText()).c_str(), interactive ? interactive->GetFlags() : 0u,
                page);
  }
}

}  // namespace

// qvpdf-tool form FILE [--password PW] [--set NAME=VALUE]... [--reset]
//                      [--flatten [NAME]] [--out OUT]
// Without changes: one line per field (full name, kind, value, flags in
// hexadecimal, page from 1 or 0). With changes (applied in the order: reset,
// sets, flatten) the document is saved to OUT; a field name or value the form
// refuses ends with its message, status 1 and nothing written.
int Form(int argc, char** argv) {
  if (int status = FormData(argc, argv); status >= 0) return status;
  std::vector<std::string> rest;
  std::vector<std::pair<std::string, std::string>> sets;
  bool reset = false, flatten = false;
  std::string flattenName, out;
  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--set" && i + 1 < argc) {
      const std::string assignment = argv[++i];
      const size_t equal = assignment.find('=');
      if (equal == std::string::npos) return Usage();
      sets.emplace_back(assignment.substr(0, equal), Unescape(assignment.substr(equal + 1)));
    } else if (argument == "--reset") {
      reset = true;
    } else if (argument == "--flatten") {
      flatten = true;
      if (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0 && !rest.empty())
        flattenName = argv[++i];
    } else if (argument == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else {
      rest.push_back(argument);
    }
  }
  const bool changes = reset || flatten || !sets.empty();
  if (changes == out.empty()) return Usage();
  std::string fileName;
  TdxPDFDocument document;
  if (int status = LoadDocumentArgument(rest, document, fileName)) return status;
  LeaveToProcessEnd(document);
  try {
    TdxPDFForm& form = TdxPDFForm::Of(document);
    if (!changes) {
      List(form);
      return 0;
    }
    if (reset) form.Reset();
    for (const auto& [name, value] : sets) {
      std::shared_ptr<TdxPDFCustomField> field;
      if (!form.TryGetField(name, field)) {
        std::fprintf(stderr, "%s: Item not found\n", name.c_str());
        return 1;
      }
      field->SetValueText(value);
    }
    if (flatten) {
      if (flattenName.empty())
        form.Flatten();
      else
        form.Flatten(form.GetField(flattenName));
    }
    document.SaveToFile(out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
