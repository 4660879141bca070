/*
 * Builds a PDF whose pages each show one gray image of their own. Pages are numbered from 10,
 * contents from 50 and images from 100, so the numbers stay apart up to 40 pages; a 41st page
 * would take number 50.
 */
#include "tests/support/image_pages_file.h"

#include "tests/support/pdf_file_builder.h"

std::string ImagePagesPdf(int pageCount, int grayStep) {
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < pageCount; ++i) kids += std::to_string(10 + i) + " 0 R ";
  builder.AddObject(
      2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pageCount) + " >>");
  for (int i = 0; i < pageCount; ++i) {
    builder.AddObject(10 + i,
                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Resources "
                      "<< /XObject << /Im " +
                          std::to_string(100 + i) + " 0 R >> >> /Contents " +
                          std::to_string(50 + i) + " 0 R >>");
    builder.AddStream(50 + i, "", "q 300 0 0 300 0 0 cm /Im Do Q");
    // The cast keeps the low byte of the gray: step 100 on page index 3 gives 300, stored as 44.
    builder.AddStream(100 + i,
                      "/Type /XObject /Subtype /Image /Width 64 /Height 64 /BitsPerComponent 8 "
                      "/ColorSpace /DeviceGray",
                      std::string(64 * 64, char(grayStep * i)));
  }
  TPdfFileBuilder::TSectionOptions options;
  options.TrailerEntries = "/Root 1 0 R";
  builder.EndSection(options);
  return builder.Text();
}
