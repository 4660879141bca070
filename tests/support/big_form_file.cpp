/*
 * Builds a PDF with one page of widgets as text through TPdfFileBuilder. Objects 1 to 5 hold the
 * catalog, page tree, page, font and shared appearance, and fields start at 100, clear of them.
 * The same reference list serves as the form's /Fields and the page's /Annots, since each object
 * is field and widget in one.
 */
#include "tests/support/big_form_file.h"

#include "tests/support/pdf_file_builder.h"

std::string BigFormPdf(int count) {
  std::string fields;
  for (int i = 0; i < count; ++i) fields += std::to_string(100 + i) + " 0 R ";
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + fields +
                           "] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 4 0 R >> >> >> >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  builder.AddObject(
      3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + fields + "] >>");
  builder.AddObject(4, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  builder.AddStream(5, "/Type /XObject /Subtype /Form /BBox [0 0 11 12]", "0 0 1 rg 1 1 9 10 re f");
  for (int i = 0; i < count; ++i) {
    // Field 51 gets x 12 and y 13, so its /Rect is [12 13 23 25]; field 3000 is back at 0, 0.
    const int x = i % 50 * 12, y = i / 50 % 60 * 13;
    builder.AddObject(100 + i, "<< /Type /Annot /Subtype /Widget /F 4 /FT /Tx /T (f" +
                                   std::to_string(i) + ") /V (v) /AP << /N 5 0 R >> /Rect [" +
                                   std::to_string(x) + " " + std::to_string(y) + " " +
                                   std::to_string(x + 11) + " " + std::to_string(y + 12) +
                                   "] /P 3 0 R >>");
  }
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  return builder.Text();
}
