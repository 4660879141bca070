/*
 * Assembles a two-page PDF in memory, object by object, and writes it to a temporary folder for
 * tests to open by the returned path. Objects refer to each other by fixed numbers, so renumbering
 * one means changing its references too. A separate helper strips blanks at line ends so that
 * texts can be compared.
 */
#include "tests/viewer/selection_test_support.h"

#include <fstream>
#include <regex>

#include "tests/support/pdf_file_builder.h"

std::string WriteTextFixture(const QTemporaryDir& folder, const std::string& name,
                             const std::string& imageMatrix) {
  TPdfFileBuilder builder;
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  builder.AddObject(2, "<< /Type /Pages /Kids [10 0 R 12 0 R] /Count 2 /MediaBox [0 0 400 400] >>");
  builder.AddObject(
      3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  std::string red;
  // The explicit length 3 keeps the zero bytes, which would otherwise end the literal; 40 * 20
  // pixels give 2400 bytes, matching the image dictionary.
  for (int i = 0; i < 40 * 20; ++i) red += std::string("\xFF\x00\x00", 3);
  builder.AddStream(4,
                    "/Type /XObject /Subtype /Image /Width 40 /Height 20 /ColorSpace /DeviceRGB "
                    "/BitsPerComponent 8",
                    red);
  const std::string resources = " /Resources << /Font << /F1 3 0 R >> /XObject << /Im1 4 0 R >> >>";
  builder.AddObject(
      10,
      "<< /Type /Page /Parent 2 0 R /Contents 11 0 R" + resources +
          " /Annots [<< /Type /Annot /Subtype /Link /Rect [20 200 120 220] /Border [0 0 0] "
          "/Contents (Example link) /A << /S /URI /URI (http://example.com/) >> >> << /Type "
          "/Annot /Subtype "
          "/FileAttachment /Rect [300 300 320 320] /T (Ann) /Contents (Attached file) /FS << /Type "
          "/Filespec /F (a.txt) >> >>] >>");
  // Each Td moves from the previous line's start, giving baselines 350, 330 and 310. q and Q
  // confine the caller's matrix to the image.
  builder.AddStream(11, "",
                    "BT /F1 10 Tf 20 350 Td (alpha beta gamma) Tj 0 -20 Td (delta epsilon) Tj "
                    "0 -20 Td (needle) Tj ET q " +
                        imageMatrix + " /Im1 Do Q\n");
  builder.AddObject(12, "<< /Type /Page /Parent 2 0 R /Contents 13 0 R" + resources + " >>");
  builder.AddStream(13, "",
                    "BT /F1 10 Tf 20 350 Td (zeta eta theta) Tj 0 -20 Td (Needle needles) Tj ET "
                    "BT /F1 10 Tf 0 1 -1 0 300 100 Tm (iota kappa) Tj ET\n");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  std::string path = folder.filePath(QString::fromStdString(name)).toStdString();
  // Binary mode keeps the byte offsets true; the temporary stream closes here, before the path is
  // returned.
  std::ofstream(path, std::ios::binary) << builder.Text();
  return path;
}

std::string LineEndBlanksDropped(const std::string& text) {
  // The captured line break is put back, so "a \r\nb " becomes "a\r\nb".
  return std::regex_replace(text, std::regex("[ \t]+(\r?\n|$)"), "$1");
}
