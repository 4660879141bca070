// Every format round-trips on the corpus's forms: a document's values
// exported, a fresh copy of the file cleared and given them back, and the
// copy's values equal the original's. A sample in `make test`;
// QV_CORPUS_FULL=1 (as `make bench` sets it) takes every form.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/document.h"
#include "pdf/interactive/form.h"
#include "tests/pdf/interactive/form_data/form_data_test_support.h"
#include "tests/support/corpus.h"

namespace {

using FormDataTest::Entries;

constexpr size_t kSampleStep = 6;

bool FullSweep() {
  const char* full = std::getenv("QV_CORPUS_FULL");
  return full && std::string(full) == "1";
}

// The corpus files that name an interactive form in their bytes (a form
// inside an object stream is missed; the sweep is about formats, not finding).
std::vector<std::string> FormFiles() {
  std::vector<std::string> files;
  for (const std::string& file : TestCorpus::PdfFiles()) {
    std::ifstream stream(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(stream)),
                            std::istreambuf_iterator<char>());
    if (bytes.find("/AcroForm") != std::string::npos) files.push_back(file);
  }
  return files;
}

// The form's entries with their values as one text. What the model keeps as
// equal texts compares equal: line breaks are written as the field stores
// them (one value per line), and an unchecked box has no value or "Off".
std::vector<std::pair<std::string, std::string>> Snapshot(TdxPDFForm& form) {
  std::unique_ptr<TdxPDFFormData> data = form.CreateFormData();
  std::vector<std::pair<std::string, std::string>> result;
  for (const auto& [name, values] : Entries(*data)) {
    // CR LF, CR and LF all as LF; spaces and control characters at the ends
    // are not kept by the formats (the value is trimmed when it is written).
    const std::string joined =
        TdxPDFFormDataValue::PrepareValue(TdxPDFFormDataValue::JoinLines(values));
    std::string text;
    for (size_t i = 0; i < joined.size(); ++i) {
      if (joined[i] == '\r') {
        text += '\n';
        if (i + 1 < joined.size() && joined[i + 1] == '\n') ++i;
      } else {
        text += joined[i];
      }
    }
    const TdxPDFInteractiveFormFieldType type = data->GetItem(name)->FieldType();
    if ((type == ftCheckBox || type == ftRadioGroup) && text == "Off") text.clear();
    result.emplace_back(name, text);
  }
  return result;
}

bool Load(TdxPDFDocument& document, const std::string& file) {
  return TdxPDFUtils::RunOptional([&] { document.LoadFromFile(file); });
}

TEST(FormDataCorpus, EveryFormatRoundTripsTheFormsValues) {
  QV_REQUIRE_CORPUS();
  const std::vector<std::string> files = FormFiles();
  int forms = 0;
  for (size_t i = 0; i < files.size(); i += FullSweep() ? 1 : kSampleStep) {
    const std::string& file = files[i];
    TdxPDFDocument original;
    if (!Load(original, file)) continue;
    TdxPDFForm& form = TdxPDFForm::Of(original);
    if (form.FieldCount() == 0) continue;
    const auto expected = Snapshot(form);
    ++forms;
    for (TdxPDFFormDataFormat format : {dfFDF, dfXFDF, dfXML, dfTXT}) {
      TMemoryStream data;
      try {
        form.SaveDataToStream(data, format);
      } catch (const EdxPDFException& error) {
        // Values the text format cannot hold say so.
        EXPECT_EQ(format, dfTXT) << file << ": " << error.what();
        continue;
      }
      TdxPDFDocument copy;
      ASSERT_TRUE(Load(copy, file)) << file;
      TdxPDFForm& copyForm = TdxPDFForm::Of(copy);
      // Check boxes and radio groups keep their state: a file may hold a state
      // that no widget draws (qpdf's button-set-out), which the fields refuse
      // to take again once cleared. A wrong import still shows on them.
      copyForm.ForEach([](TdxPDFCustomField& field) {
        if (field.FieldType() != ftCheckBox && field.FieldType() != ftRadioGroup) field.Clear();
      });
      data.SetPosition(0);
      copyForm.LoadDataFromStream(data);
      EXPECT_EQ(Snapshot(copyForm), expected) << file << " format " << format;
    }
  }
  EXPECT_GT(forms, 0);
}

}  // namespace
