/*
 * Produces test images and decodes them in two independent ways. Pictures go to the OpenJPEG
 * command-line tools through temporary files, as PNM or raw samples, and the results are read back
 * before the files are removed. The project's own decoder is driven in memory, row by row, into
 * the same interleaved pixel layout, so that the two results can be compared byte by byte. A tool
 * that fails yields an empty result, which callers have to check.
 */
#include "tests/imaging/jpx_test_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "imaging/jpx_image.h"
#include "tests/support/process.h"

namespace JPXTestSupport {
namespace {

// The process id keeps test processes running at the same time apart, and the counter keeps
// successive calls in one process apart. Callers append their own extensions.
std::string TempBase() {
  static int counter = 0;
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/qv_jpx_" + std::to_string(getpid()) + "_" +
         std::to_string(counter++);
}

void WriteFile(const std::string& path, const std::string& text) {
  // The temporary stream is closed at the end of the statement, so the data is written out before
  // a tool opens the file.
  std::ofstream(path, std::ios::binary) << text;
}

// P5 holds one sample per pixel and P6 three, so the picture must have 1 or 3 components.
std::string ToPnm(const TPixels& picture) {
  std::ostringstream out;
  out << (picture.Components == 1 ? "P5" : "P6") << "\n"
      << picture.Width << " " << picture.Height << "\n255\n";
  out.write(reinterpret_cast<const char*>(picture.Data.data()),
            std::streamsize(picture.Data.size()));
  return out.str();
}

TPixels FromPnm(const std::string& text) {
  TPixels result;
  std::istringstream in(text);
  std::string magic;
  int maximum = 0;
  // Header fields, with comment lines between them.
  auto field = [&in]() {
    // A token starting with # opens a comment: the rest of its line is dropped and the next token
    // is tried.
    std::string token;
    while (in >> token && token[0] == '#') std::getline(in, token);
    return token;
  };
  magic = field();
  result.Width = std::atoi(field().c_str());
  result.Height = std::atoi(field().c_str());
  maximum = std::atoi(field().c_str());
  // Exactly one whitespace byte separates the header from the samples. Skipping more would swallow
  // samples with values such as 10 or 32.
  in.get();
  // Empty text also ends here, because its magic is empty.
  if ((magic != "P5" && magic != "P6") || maximum != 255) return {};
  result.Components = magic == "P5" ? 1 : 3;
  result.Data.resize(size_t(result.Width) * result.Height * result.Components);
  in.read(reinterpret_cast<char*>(result.Data.data()), std::streamsize(result.Data.size()));
  return result;
}

}  // namespace

bool OpenJpegAvailable() {
  // Looks both names up on the PATH without starting either tool.
  return TestProcess::Run(
             "command -v opj_compress >/dev/null && command -v opj_decompress >/dev/null")
             .Status == 0;
}

TPixels MakePicture(int width, int height, int components, uint32_t seed) {
  TPixels picture{width, height, components, {}};
  picture.Data.resize(size_t(width) * height * components);
  uint32_t state = seed;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < components; ++c) {
        // Unsigned arithmetic wraps modulo 2^32, so a given seed repeats the same noise on every
        // platform.
        state = state * 1664525u + 1013904223u;
        // For x = 7, y = 5, c = 2 this gives 7 * 5 + 5 * 3 = 50; the next line finds (1 + 1 + 2) %
        // 4 == 0 and inverts it to 205.
        int value = (x * (3 + c) + y * (5 - c)) % 256;
        if ((x / 7 + y / 5 + c) % 4 == 0) value = 255 - value;  // edges
        // The top four bits give 0 to 15, so the noise is -8 to 7 and the sum can leave the byte
        // range; hence the clamp below.
        value += int(state >> 28) - 8;                          // noise
        picture.Data[(size_t(y) * width + x) * components + c] = uint8_t(std::clamp(value, 0, 255));
      }
  return picture;
}

TBytes Encode(const TPixels& picture, const std::string& options, const std::string& extension) {
  const std::string base = TempBase();
  const std::string input = base + (picture.Components == 1 ? ".pgm" : ".ppm");
  const std::string output = base + "." + extension;
  WriteFile(input, ToPnm(picture));
  // The options are inserted unquoted, so the shell splits a string such as "-t 32,32" into
  // separate arguments.
  auto result = TestProcess::Run("opj_compress -i " + input + " -o " + output + " " + options +
                                 " >/dev/null 2>&1");
  std::string data = result.Status == 0 ? TestProcess::ReadFile(output) : std::string();
  std::remove(input.c_str());
  std::remove(output.c_str());
  return TBytes(data.begin(), data.end());
}

TBytes EncodeBits(const TPixels& picture, int bits, const std::string& options) {
  const std::string base = TempBase();
  const std::string input = base + ".raw";
  const std::string output = base + ".j2k";
  // A sample takes a whole byte even when bits is 1. The raw file has no header, so the format
  // argument carries the layout: a 256 × 256 one-component bilevel picture gives "256,256,1,1,u".
  WriteFile(input, std::string(picture.Data.begin(), picture.Data.end()));
  const std::string format = std::to_string(picture.Width) + "," + std::to_string(picture.Height) +
                             "," + std::to_string(picture.Components) + "," + std::to_string(bits) +
                             ",u";
  auto result = TestProcess::Run("opj_compress -i " + input + " -F " + format + " -o " + output +
                                 " " + options + " >/dev/null 2>&1");
  std::string data = result.Status == 0 ? TestProcess::ReadFile(output) : std::string();
  std::remove(input.c_str());
  std::remove(output.c_str());
  return TBytes(data.begin(), data.end());
}

TPixels ReferenceDecode(const TBytes& data, const std::string& extension, int reduction) {
  const std::string base = TempBase();
  const std::string input = base + "." + extension;
  const std::string output = base + ".pnm";
  WriteFile(input, std::string(data.begin(), data.end()));
  const std::string reduce = reduction > 0 ? " -r " + std::to_string(reduction) : "";
  auto result = TestProcess::Run("opj_decompress -i " + input + " -o " + output + reduce +
                                 " >/dev/null 2>&1");
  // On failure Components stays 0, which Decode takes as the image's own count.
  TPixels pixels = result.Status == 0 ? FromPnm(TestProcess::ReadFile(output)) : TPixels();
  std::remove(input.c_str());
  std::remove(output.c_str());
  return pixels;
}

TPixels Decode(const TBytes& data, int componentCount, int reduction) {
  std::unique_ptr<TdxJPXImage> image = TdxJPXImage::DecodeImage(data);
  TPixels result;
  auto* codestream = dynamic_cast<TdxJPXCodestreamImage*>(image.get());
  if (!codestream) return result;
  // The reduction must be set before the reduced sizes are read, since the buffer and the row
  // count below depend on them.
  codestream->SetReduction(reduction);
  result.Width = int(codestream->ReducedWidth());
  result.Height = int(codestream->ReducedHeight());
  result.Components = componentCount > 0 ? componentCount : image->ComponentCount();
  // Ownership of the image passes to the row source here, so whatever is needed from image or
  // codestream has to be read earlier.
  auto source = TdxJPXImage::CreateScanlineSource(std::move(image), false, result.Components);
  const size_t stride = size_t(result.Width) * result.Components;
  result.Data.resize(stride * result.Height);
  for (int y = 0; y < result.Height; ++y)
    source->ReadNextScanline(std::span<uint8_t>(result.Data.data() + y * stride, stride));
  return result;
}

int MaxDifference(const TPixels& a, const TPixels& b) {
  // A differing component count also gives -1. Two empty pictures compare as equal and give 0, so
  // callers must rule out failed decodes themselves.
  if (a.Width != b.Width || a.Height != b.Height || a.Components != b.Components ||
      a.Data.size() != b.Data.size())
    return -1;
  int most = 0;
  for (size_t i = 0; i < a.Data.size(); ++i) most = std::max(most, std::abs(a.Data[i] - b.Data[i]));
  return most;
}

}  // namespace JPXTestSupport
