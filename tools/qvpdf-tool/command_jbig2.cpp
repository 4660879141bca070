/*
 * Reads a JBIG2 stream and optional globals from files, decodes them at the size given on the
 * command line and, if asked, writes the result as a binary PBM. The size has to come from the
 * caller and both sides must be positive. Without an output file the exit status alone tells
 * whether an image came out.
 */
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "imaging/jbig2_image.h"
#include "pdf/base/filters/image_decoder_services.h"
#include "tools/qvpdf-tool/tool_commands.h"

namespace {

bool ReadBytes(const std::string& fileName, TBytes& bytes) {
  std::ifstream file(fileName, std::ios::binary);
  if (!file) return false;
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

// jbig2 PAGE [GLOBALS] --size W H [--out FILE] [--repeat N]: decodes an
// embedded JBIG2 stream (and its globals) at the image size into a PBM.
int JBIG2(int argc, char** argv) {
  std::string page, globals, out;
  TdxSize size;
  int repeat = 1;
  for (int i = 2; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--size") && i + 2 < argc) {
      size.Width = std::atoi(argv[++i]);
      size.Height = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--out") && i + 1 < argc) {
      out = argv[++i];
    } else if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc) {
      // Zero, negative or non-numeric counts become 1, so the decoder runs at least once.
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (page.empty()) {
      page = argv[i];
    } else if (globals.empty()) {
      globals = argv[i];
    } else {
      return Usage();
    }
  }
  TBytes data, globalData;
  if (page.empty() || size.Width <= 0 || size.Height <= 0) return Usage();
  if (!ReadBytes(page, data) || (!globals.empty() && !ReadBytes(globals, globalData))) {
    std::fprintf(stderr, "cannot read the input\n");
    return 1;
  }
  TBytes rows;
  // Each pass replaces the rows of the one before, so the last result is the one checked and
  // written.
  for (int i = 0; i < repeat; ++i)
    rows = TdxJBIG2Image::Decode(data, globals.empty() ? nullptr : &globalData, size);
  if (rows.empty()) {
    std::fprintf(stderr, "no image\n");
    return 1;
  }
  if (out.empty()) return 0;
  FILE* file = std::fopen(out.c_str(), "wb");
  if (!file) return 1;
  // PBM's 1 is black, the decoder's 0.
  std::fprintf(file, "P4\n%d %d\n", size.Width, size.Height);
  // Flips whole bytes, padding bits included: 0x0F becomes 0xF0.
  for (uint8_t& byte : rows) byte = uint8_t(~byte);
  bool written = std::fwrite(rows.data(), 1, rows.size(), file) == rows.size();
  // fclose comes first in the condition, so the file is closed even after a short write.
  return std::fclose(file) == 0 && written ? 0 : 1;
}
