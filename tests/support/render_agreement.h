#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The agreement measure of rendered pages against the peers (mutool draw,
// pdftoppm -cropbox): gray images, the mean absolute difference of their
// 3 x 3-pixel block means. A page agrees when that is at most Tolerance
// against at least one peer. scripts/render_agreement applies the same
// measure to the whole corpus in `make bench`.
namespace RenderAgreement {

constexpr double Tolerance = 6;

struct TGrayImage {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Pixels;  // row by row
  bool IsEmpty() const { return Pixels.empty(); }
  uint8_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
};

// A binary PGM (P5) or PPM (P6, weights 0.299, 0.587, 0.114); empty when
// the file is missing or not one of these.
TGrayImage ReadPnm(const std::string& fileName);

// The block measure over the common size; a large value (1000) when the
// sizes differ by more than 2 pixels either way or an image is empty.
double BlockDifference(const TGrayImage& a, const TGrayImage& b);

// Whether both peers are installed.
bool PeersAvailable();

struct TPageResult {
  bool Rendered = false;      // ours drew the page
  bool PeerRendered = false;  // at least one peer drew it
  double Mutool = 1000;       // the measure against each peer
  double Poppler = 1000;
  double Best() const { return Mutool < Poppler ? Mutool : Poppler; }
  bool Agrees() const { return Rendered && Best() <= Tolerance; }
};

// The page (from 1) drawn by a peer ("mutool" or "pdftoppm") in colour at
// the resolution and made gray, through a file in the folder; empty when it
// draws nothing.
TGrayImage RenderWithPeer(const std::string& peer, const std::string& fileName, int page,
                          double dpi, const std::string& folder);

// Draws the page (from 1) with mutool and pdftoppm at the resolution into
// the folder and measures our image of it against theirs.
TPageResult ComparePeers(const TGrayImage& ours, const std::string& fileName, int page, double dpi,
                         const std::string& folder);
// The page (from 1) drawn by qvpdf-tool (the path given) at the resolution,
// through a file in the folder; empty when it draws nothing.
TGrayImage RenderWithTool(const std::string& tool, const std::string& fileName, int page,
                          double dpi, const std::string& folder);
// The same, our image drawn first with qvpdf-tool (the path given).
TPageResult ComparePage(const std::string& tool, const std::string& fileName, int page, double dpi,
                        const std::string& folder);

}  // namespace RenderAgreement
