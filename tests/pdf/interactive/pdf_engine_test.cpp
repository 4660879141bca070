#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/field_appearance_updaters.h"
#include "pdf/document/model/interactive_form.h"
#include "pdf/interactive/interactive_form_button_field.h"
#include "pdf/interactive/interactive_form_choice_field.h"
#include "pdf/interactive/interactive_form_text_field.h"
#include "pdf/interactive/signature_field.h"
#include "tests/support/pdf_file_builder.h"

namespace {

// The engine is initialised before the first test (tests/engine), as every
// program does at its start; each suite runs in a process of its own, so no
// form object of another test made the field kinds known first.
TEST(EngineInitialisation, AFormReadThroughTheCatalogAloneHasTypedFields) {
  TPdfFileBuilder builder;
  builder.AddObject(1,
                    "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R 6 0 R "
                    "7 0 R] >> >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 200] >>");
  builder.AddObject(3, "<< /Type /Page /Parent 2 0 R /Annots [4 0 R 5 0 R 6 0 R 7 0 R] >>");
  builder.AddObject(4, "<< /FT /Tx /T (name) /V (Walrus) /Subtype /Widget /Rect [0 0 50 20] >>");
  builder.AddObject(5,
                    "<< /FT /Ch /T (pick) /Opt [(a) (b)] /Subtype /Widget /Rect [0 30 50 50] >>");
  builder.AddObject(6, "<< /FT /Btn /T (tick) /Subtype /Widget /Rect [0 60 20 80] >>");
  builder.AddObject(7, "<< /FT /Sig /T (sign) /Subtype /Widget /Rect [0 90 50 110] >>");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  TdxPDFDocument document;
  document.LoadFromBytes(builder.Bytes());

  TdxPDFInteractiveForm* form = document.Catalog()->InteractiveForm();
  ASSERT_NE(form, nullptr);
  const std::vector<TdxPDFInteractiveFormField*> fields = form->AllFields();
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_NE(dynamic_cast<TdxPDFInteractiveFormTextField*>(fields[0]), nullptr);
  EXPECT_NE(dynamic_cast<TdxPDFInteractiveFormChoiceField*>(fields[1]), nullptr);
  EXPECT_NE(dynamic_cast<TdxPDFInteractiveFormButtonField*>(fields[2]), nullptr);
  EXPECT_NE(dynamic_cast<TdxPDFInteractiveFormSignatureField*>(fields[3]), nullptr);
  // Their appearances follow their values without a form object either.
  for (TdxPDFInteractiveFormFieldType kind :
       {ftText, ftListBox, ftComboBox, ftPushButton, ftRadioGroup, ftCheckBox})
    EXPECT_TRUE(TdxPDFFieldAppearanceUpdaters::Instance().HasUpdater(kind)) << kind;
}

}  // namespace
