#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bytes.h"

// JPEG 2000 fixtures made at test time by opj_compress, and the pixels that
// opj_decompress (an independent decoder) gives for them.
namespace JPXTestSupport {

struct TPixels {
  int Width = 0, Height = 0, Components = 0;
  std::vector<uint8_t> Data;  // rows of Width × Components bytes
};

// Whether opj_compress and opj_decompress run.
bool OpenJpegAvailable();
// A deterministic picture: smooth gradients, edges and some noise.
TPixels MakePicture(int width, int height, int components, uint32_t seed = 1);
// The picture encoded by opj_compress with the options (-o gets a .j2k or
// .jp2 name by `extension`); empty when encoding failed.
TBytes Encode(const TPixels& picture, const std::string& options,
              const std::string& extension = "j2k");
// The picture's samples as `bits`-bit unsigned components, encoded by
// opj_compress from raw data; empty when encoding failed.
TBytes EncodeBits(const TPixels& picture, int bits, const std::string& options);
// opj_decompress's pixels for the data (8-bit components), with `reduction`
// resolution levels left out (its -r).
TPixels ReferenceDecode(const TBytes& data, const std::string& extension = "j2k",
                        int reduction = 0);
// Our decoder's pixels through the row source, componentCount per pixel
// (0: the image's own count), `reduction` levels left out; raises what the
// decoder raises.
TPixels Decode(const TBytes& data, int componentCount = 0, int reduction = 0);
// The largest difference between two pictures of one size; -1 when the sizes differ.
int MaxDifference(const TPixels& a, const TPixels& b);

}  // namespace JPXTestSupport
