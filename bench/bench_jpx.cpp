// Decoding JPEG 2000 images: the corpus's largest (their streams taken out
// with qpdf) and a 4000 × 3000 RGB photograph-like image made with
// opj_compress (5-3, and 9-7), against opj_decompress (with as many threads
// as cores) and MuPDF (`mutool draw` of the image file), each run as a
// process writing a PNM. Ours decodes in process through the JPX row source
// and writes the same PNM, so that only start-up differs.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/bench_support.h"
#include "imaging/jpx_image.h"

namespace {

using BenchSupport::Output;
using BenchSupport::Quote;

using BenchSupport::Run;

struct TImageFile {
  std::string Path;
  int64_t Pixels = 0;
};

std::vector<TImageFile>& CorpusImages() {
  static std::vector<TImageFile> images;
  return images;
}
std::vector<TImageFile>& MadeImages() {
  static std::vector<TImageFile> images;
  return images;
}

std::string Scratch() {
  static const std::string folder = [] {
    auto path =
        std::filesystem::temp_directory_path() / ("qv-bench-jpx-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path.string();
  }();
  return folder;
}

TBytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), {});
}

// Our decode of the file into a PNM, as the tools write one.
void DecodeToPnm(const std::string& path, const std::string& output) {
  auto image = TdxJPXImage::DecodeImage(ReadBytes(path));
  const int components = image->ComponentCount() >= 3 ? 3 : 1;
  const int64_t width = image->Width(), height = image->Height();
  auto source = TdxJPXImage::CreateScanlineSource(std::move(image), false, components);
  std::ofstream out(output, std::ios::binary);
  out << (components == 3 ? "P6" : "P5") << "\n" << width << " " << height << "\n255\n";
  std::vector<uint8_t> row(size_t(width * components));
  for (int64_t y = 0; y < height; ++y) {
    source->ReadNextScanline(row);
    out.write(reinterpret_cast<const char*>(row.data()), std::streamsize(row.size()));
  }
}

void Ours(benchmark::State& state, const std::vector<TImageFile>& images) {
  for (auto _ : state)
    for (const TImageFile& image : images) DecodeToPnm(image.Path, Scratch() + "/q.pnm");
}
void OpenJpeg(benchmark::State& state, const std::vector<TImageFile>& images) {
  const std::string threads = std::to_string(std::max(1u, std::thread::hardware_concurrency()));
  for (auto _ : state)
    for (const TImageFile& image : images)
      Run({"opj_decompress", "-threads", threads, "-i", image.Path, "-o", Scratch() + "/o.pnm"});
}
void Mutool(benchmark::State& state, const std::vector<TImageFile>& images) {
  for (auto _ : state)
    for (const TImageFile& image : images)
      Run({"mutool", "draw", "-q", "-F", "pnm", "-o", Scratch() + "/m.pnm", image.Path});
}

void BM_OursCorpus(benchmark::State& state) {
  Ours(state, CorpusImages());
}
void BM_OpenJpegCorpus(benchmark::State& state) {
  OpenJpeg(state, CorpusImages());
}
void BM_MutoolCorpus(benchmark::State& state) {
  Mutool(state, CorpusImages());
}
void BM_OursMade(benchmark::State& state) {
  Ours(state, MadeImages());
}
void BM_OpenJpegMade(benchmark::State& state) {
  OpenJpeg(state, MadeImages());
}
void BM_MutoolMade(benchmark::State& state) {
  Mutool(state, MadeImages());
}

// The corpus's JPEG 2000 streams that we and opj_decompress both decode,
// largest first.
void FindCorpusImages() {
  std::vector<TImageFile> found;
  std::istringstream files(Output("grep -rl --include=*.pdf JPXDecode " +
                                  Quote(BenchSupport::CorpusRoot()) + " 2>/dev/null"));
  std::string file;
  int index = 0;
  while (std::getline(files, file)) {
    std::istringstream list(Output("pdfimages -list " + Quote(file) +
                                   " 2>/dev/null | awk '$9 == \"jpx\" {print $11, $4 * $5}'"));
    int object;
    int64_t pixels;
    while (list >> object >> pixels) {
      const std::string path = Scratch() + "/c" + std::to_string(index++);
      std::string data = Output("qpdf --show-object=" + std::to_string(object) +
                                " --raw-stream-data " + Quote(file) + " 2>/dev/null");
      if (data.empty()) continue;
      const std::string named = path + (uint8_t(data[0]) == 0xFF ? ".j2k" : ".jp2");
      std::ofstream(named, std::ios::binary) << data;
      try {
        DecodeToPnm(named, Scratch() + "/q.pnm");
      } catch (const std::exception&) {
        continue;
      }
      if (Run({"opj_decompress", "-i", named, "-o", Scratch() + "/o.pnm"}) != 0) continue;
      found.push_back({named, pixels});
    }
  }
  std::sort(found.begin(), found.end(),
            [](const TImageFile& a, const TImageFile& b) { return a.Pixels > b.Pixels; });
  if (found.size() > 3) found.resize(3);
  CorpusImages() = found;
}

// A 4000 × 3000 RGB picture with gradients, edges and noise, encoded both ways.
void MakeImages() {
  const int width = 4000, height = 3000;
  const std::string input = Scratch() + "/made.ppm";
  {
    std::ofstream out(input, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    std::vector<char> row(size_t(width) * 3);
    uint32_t state = 7;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c) {
          state = state * 1664525u + 1013904223u;
          int value = (x / (3 + c) + y / (2 + c)) % 256 + int(state >> 29) - 4;
          if (((x / 97) ^ (y / 61)) & 1) value = 255 - value;
          row[size_t(x) * 3 + size_t(c)] = char(std::clamp(value, 0, 255));
        }
      out.write(row.data(), std::streamsize(row.size()));
    }
  }
  for (const char* kind : {"53", "97"}) {
    const std::string output = Scratch() + "/made" + kind + ".j2k";
    std::vector<std::string> arguments = {"opj_compress", "-i", input, "-o", output};
    if (std::string(kind) == "97") arguments.insert(arguments.end(), {"-I", "-r", "10"});
    if (Run(arguments) == 0) MadeImages().push_back({output, int64_t(width) * height});
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (Run({"opj_decompress", "-h"}) < 0 || Run({"mutool", "-v"}) < 0) {
    std::printf("bench_jpx: opj_decompress or mutool missing, nothing to measure\n");
    return 0;
  }
  FindCorpusImages();
  MakeImages();
  std::vector<std::string> files;
  for (const TImageFile& image : CorpusImages()) files.push_back(image.Path);
  for (const TImageFile& image : MadeImages()) files.push_back(image.Path);
  if (!BenchSupport::PrintFiles("bench_jpx", files)) return 0;
  BenchSupport::RegisterRepeated({{"BM_OursCorpus", &BM_OursCorpus},
                                  {"BM_OpenJpegCorpus", &BM_OpenJpegCorpus},
                                  {"BM_MutoolCorpus", &BM_MutoolCorpus},
                                  {"BM_OursMade", &BM_OursMade},
                                  {"BM_OpenJpegMade", &BM_OpenJpegMade},
                                  {"BM_MutoolMade", &BM_MutoolMade}});
  BenchSupport::RunAndPrintRatios(
      {{"Largest corpus JPX images vs opj_decompress", "BM_OursCorpus", "BM_OpenJpegCorpus"},
       {"Largest corpus JPX images vs mutool draw", "BM_OursCorpus", "BM_MutoolCorpus"},
       {"4000x3000 RGB (5-3 and 9-7) vs opj_decompress", "BM_OursMade", "BM_OpenJpegMade"},
       {"4000x3000 RGB (5-3 and 9-7) vs mutool draw", "BM_OursMade", "BM_MutoolMade"}});
  std::filesystem::remove_all(Scratch());
  benchmark::Shutdown();
  return 0;
}
