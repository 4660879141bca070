/*
 * Measures how closely our page images agree with those of mutool and pdftoppm. Each renderer runs
 * as a command that writes a PNM file, which ReadPnm turns into gray pixels and the caller then
 * deletes. BlockDifference reduces two images to one number, and ComparePeers gathers the numbers
 * for both peers. A failed rendering is not reported by exit status: it shows as an empty image.
 */
#include "tests/support/render_agreement.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/support/process.h"

namespace RenderAgreement {

namespace {

// The next header field of a PNM file, skipping blanks and comments.
bool NextField(const std::string& data, size_t& pos, std::string& field) {
  while (pos < data.size()) {
    if (std::isspace(static_cast<unsigned char>(data[pos]))) {
      ++pos;
    } else if (data[pos] == '#') {
      while (pos < data.size() && data[pos] != '\n') ++pos;
    } else {
      break;
    }
  }
  size_t start = pos;
  while (pos < data.size() && !std::isspace(static_cast<unsigned char>(data[pos]))) ++pos;
  // Stops on the blank after the field without consuming it, which ReadPnm relies on to find the
  // first pixel.
  field = data.substr(start, pos - start);
  return !field.empty();
}

}  // namespace

// Reads binary gray (P5) or colour (P6) with one byte per sample. On any failure the image is
// returned as constructed, since its size is set only after the checks.
TGrayImage ReadPnm(const std::string& fileName) {
  TGrayImage image;
  std::string data = TestProcess::ReadFile(fileName);
  size_t pos = 0;
  std::string magic, width, height, maxValue;
  if (!NextField(data, pos, magic) || !NextField(data, pos, width) ||
      !NextField(data, pos, height) || !NextField(data, pos, maxValue))
    return image;
  int channels = magic == "P6" ? 3 : magic == "P5" ? 1 : 0;
  // Text that is no number becomes 0 here and is refused below.
  long w = std::atol(width.c_str()), h = std::atol(height.c_str());
  if (!channels || w <= 0 || h <= 0 || w > 100000 || h > 100000 || maxValue != "255") return image;
  // Exactly one blank separates the header from the pixels; skipping more could swallow pixels
  // whose value happens to be that of a blank.
  ++pos;
  size_t count = static_cast<size_t>(w) * h;
  if (data.size() < pos + count * channels) return image;
  image.Width = static_cast<int>(w);
  image.Height = static_cast<int>(h);
  image.Pixels.resize(count);
  const auto* p = reinterpret_cast<const uint8_t*>(data.data() + pos);
  for (size_t i = 0; i < count; ++i, p += channels)
    image.Pixels[i] =
        channels == 1
            ? p[0]
            : static_cast<uint8_t>(std::lround(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]));
  return image;
}

// The mean difference of gray over blocks of 3 x 3 pixels, from 0 to 255. Summing a block before
// comparing lets small shifts inside it cancel out, as renderers smooth edges differently.
double BlockDifference(const TGrayImage& a, const TGrayImage& b) {
  if (a.IsEmpty() || b.IsEmpty() || std::abs(a.Width - b.Width) > 2 ||
      std::abs(a.Height - b.Height) > 2)
    return 1000;
  // Sizes may differ by two pixels through rounding, so the common part is compared; the one or
  // two pixels left over at the right and bottom are ignored.
  int columns = std::min(a.Width, b.Width) / 3, rows = std::min(a.Height, b.Height) / 3;
  if (columns == 0 || rows == 0) return 0;
  double total = 0;
  for (int by = 0; by < rows; ++by)
    for (int bx = 0; bx < columns; ++bx) {
      int sa = 0, sb = 0;
      for (int y = by * 3; y < by * 3 + 3; ++y)
        for (int x = bx * 3; x < bx * 3 + 3; ++x) {
          sa += a.At(x, y);
          sb += b.At(x, y);
        }
      // One pixel that differs by 90 adds 10 for its block; black against white adds 2295 / 9 =
      // 255.
      total += std::abs(sa - sb) / 9.0;
    }
  return total / (static_cast<double>(columns) * rows);
}

bool PeersAvailable() {
  return TestProcess::Run("mutool -v").Status == 0 && TestProcess::Run("pdftoppm -v").Status == 0;
}

// Any peer name other than "mutool" selects pdftoppm. The page number counts from 1, as both
// commands expect.
TGrayImage RenderWithPeer(const std::string& peer, const std::string& fileName, int page,
                          double dpi, const std::string& folder) {
  using TestProcess::Quote;
  std::string pageText = std::to_string(page), dpiText = std::to_string(dpi);
  // Named after the file: tests that share a folder may run at once.
  std::string stem = folder + "/" + std::filesystem::path(fileName).stem().string();
  // A peer that hangs on a file is stopped: it has no image then. Peers
  // draw in colour, as ours, made gray here: asked for gray they blend
  // transparency in gray, which no colour page shows.
  std::string image;
  if (peer == "mutool") {
    image = stem + "-m.ppm";
    TestProcess::Run("timeout 60 mutool draw -q -r " + dpiText + " -c rgb -o " + Quote(image) +
                     " " + Quote(fileName) + " " + pageText);
  } else {
    image = stem + "-p.ppm";
    // pdftoppm appends ".ppm" to the name it is given, so it gets the stem without the extension.
    TestProcess::Run("timeout 60 pdftoppm -q -cropbox -r " + dpiText + " -f " + pageText + " -l " +
                     pageText + " -singlefile " + Quote(fileName) + " " + Quote(stem + "-p"));
  }
  TGrayImage gray = ReadPnm(image);
  // Removed so that a later run that fails cannot pick up this image as its own.
  std::remove(image.c_str());
  return gray;
}

TPageResult ComparePeers(const TGrayImage& ours, const std::string& fileName, int page, double dpi,
                         const std::string& folder) {
  TPageResult result;
  TGrayImage byMutool = RenderWithPeer("mutool", fileName, page, dpi, folder),
             byPoppler = RenderWithPeer("pdftoppm", fileName, page, dpi, folder);
  result.Rendered = !ours.IsEmpty();
  // One peer is enough; the other then keeps the 1000 of BlockDifference in its field, so look at
  // the two numbers separately.
  result.PeerRendered = !byMutool.IsEmpty() || !byPoppler.IsEmpty();
  result.Mutool = BlockDifference(ours, byMutool);
  result.Poppler = BlockDifference(ours, byPoppler);
  return result;
}

TGrayImage RenderWithTool(const std::string& tool, const std::string& fileName, int page,
                          double dpi, const std::string& folder) {
  using TestProcess::Quote;
  std::string pageText = std::to_string(page);
  // The tool is given the prefix and adds page and extension: page 3 of a.pdf is read back from
  // a-q3.ppm.
  std::string prefix = folder + "/" + std::filesystem::path(fileName).stem().string() + "-q",
              ours = prefix + pageText + ".ppm";
  TestProcess::Run(Quote(tool) + " render " + Quote(fileName) + " --page " + pageText + " --dpi " +
                   std::to_string(dpi) + " --format ppm --threads 1 --out " + Quote(prefix));
  TGrayImage image = ReadPnm(ours);
  std::remove(ours.c_str());
  return image;
}

TPageResult ComparePage(const std::string& tool, const std::string& fileName, int page, double dpi,
                        const std::string& folder) {
  // Page, resolution and folder must be the same for both sides, or the sizes would not match.
  return ComparePeers(RenderWithTool(tool, fileName, page, dpi, folder), fileName, page, dpi,
                      folder);
}

}  // namespace RenderAgreement
