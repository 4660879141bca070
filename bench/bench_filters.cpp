// Stream filter throughput against the libraries that do the same work:
// Flate against zlib's own inflate on the same data, and Group 4 fax against libtiff.
#include <benchmark/benchmark.h>
#include <tiffio.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <map>
#include <string>

#include "pdf/base/filters/flate_lzw_filters.h"
#include "pdf/base/filters/stream_filter_factory.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_value.h"

namespace {

// Something like page content: operators, numbers and text, 32 MiB of it.
const TBytes& ContentData() {
  static const TBytes data = [] {
    TBytes out;
    out.reserve(32 << 20);
    uint32_t state = 1;
    const char* words[] = {"BT ", "ET ", "Tf ", "Td ",      "TJ ", "re f ",
                           "q ",  "Q ",  "cm ", "(Hello) ", "/F1 "};
    while (out.size() < (32u << 20)) {
      state = state * 1103515245 + 12345;
      std::string token =
          std::to_string((state >> 16) % 1000) + "." + std::to_string((state >> 8) % 100) + " ";
      token += words[(state >> 24) % 11];
      out.insert(out.end(), token.begin(), token.end());
    }
    return out;
  }();
  return data;
}

const TBytes& CompressedContent() {
  static const TBytes data = TdxPDFFlateDecodeFilter::Encode(ContentData());
  return data;
}

void BM_FlateFilter(benchmark::State& state) {
  const TBytes& input = CompressedContent();
  auto filter = TdxPDFStreamFilterFactory::Create("FlateDecode", nullptr);
  for (auto _ : state) {
    TBytes output = filter->Decode(input);
    benchmark::DoNotOptimize(output.data());
    if (output.size() != ContentData().size()) state.SkipWithError("wrong size");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ContentData().size()));
}

// zlib's inflate into an output of the known size: the best the filter could do.
void BM_ZlibInflate(benchmark::State& state) {
  const TBytes& input = CompressedContent();
  for (auto _ : state) {
    TBytes output(ContentData().size());
    uLongf size = output.size();
    if (uncompress(output.data(), &size, input.data(), input.size()) != Z_OK)
      state.SkipWithError("inflate");
    benchmark::DoNotOptimize(output.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ContentData().size()));
}

// An A4 page at 600 dpi with text-like strokes, Group 4 encoded by libtiff.
constexpr int kPageWidth = 4960, kPageHeight = 7016;

const TBytes& G4Page() {
  static const TBytes data = [] {
    char path[] = "/tmp/qv_bench_g4_XXXXXX";
    int fd = mkstemp(path);
    close(fd);
    TIFF* tiff = TIFFOpen(path, "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kPageWidth);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kPageHeight);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kPageHeight);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TBytes row((kPageWidth + 7) / 8);
    uint32_t seed = 3;
    for (int y = 0; y < kPageHeight; ++y) {
      std::fill(row.begin(), row.end(), 0);
      bool textLine = (y / 60) % 2 == 0 && y > 300 && y < kPageHeight - 300;
      for (int x = 300; textLine && x < kPageWidth - 300; ++x) {
        seed = seed * 1664525 + 1013904223;
        bool glyph = ((x / 40) % 5 != 4) && ((x * 7 + y * 3) % 37 < 9 || (seed >> 24) < 6);
        if (glyph) row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
      TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0);
    }
    TIFFClose(tiff);
    tiff = TIFFOpen(path, "r");
    TBytes raw(static_cast<size_t>(TIFFRawStripSize(tiff, 0)));
    raw.resize(static_cast<size_t>(
        TIFFReadRawStrip(tiff, 0, raw.data(), static_cast<tmsize_t>(raw.size()))));
    TIFFClose(tiff);
    std::remove(path);
    return raw;
  }();
  return data;
}

void BM_CCITTG4Page(benchmark::State& state) {
  auto parameters = MakeRef<TdxPDFDictionary>();
  parameters->Add("K", MakeRef<TdxPDFInteger>(-1));
  parameters->Add("Columns", MakeRef<TdxPDFInteger>(kPageWidth));
  parameters->Add("Rows", MakeRef<TdxPDFInteger>(kPageHeight));
  parameters->Add("BlackIs1", MakeRef<TdxPDFBoolean>(true));
  auto filter = TdxPDFStreamFilterFactory::Create("CCITTFaxDecode", parameters.get());
  const TBytes& input = G4Page();
  for (auto _ : state) {
    TBytes output = filter->Decode(input);
    benchmark::DoNotOptimize(output.data());
    if (output.size() != static_cast<size_t>((kPageWidth + 7) / 8 * kPageHeight))
      state.SkipWithError("size");
  }
  state.counters["compressed_bytes"] = static_cast<double>(input.size());
}

// libtiff decoding the same strip.
void BM_LibtiffG4Page(benchmark::State& state) {
  // A TIFF file around the strip; the strip is read once and then decoded from memory.
  char path[] = "/tmp/qv_bench_g4r_XXXXXX";
  int fd = mkstemp(path);
  close(fd);
  TIFF* out = TIFFOpen(path, "w");
  TIFFSetField(out, TIFFTAG_IMAGEWIDTH, kPageWidth);
  TIFFSetField(out, TIFFTAG_IMAGELENGTH, kPageHeight);
  TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, kPageHeight);
  TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TBytes strip = G4Page();
  TIFFWriteRawStrip(out, 0, strip.data(), static_cast<tmsize_t>(strip.size()));
  TIFFClose(out);
  TIFF* in = TIFFOpen(path, "r");
  TBytes output(static_cast<size_t>((kPageWidth + 7) / 8 * kPageHeight));
  for (auto _ : state) {
    tmsize_t n = TIFFReadEncodedStrip(in, 0, output.data(), static_cast<tmsize_t>(output.size()));
    if (n != static_cast<tmsize_t>(output.size())) state.SkipWithError("libtiff");
    benchmark::DoNotOptimize(output.data());
  }
  TIFFClose(in);
  std::remove(path);
}

BENCHMARK(BM_FlateFilter)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CCITTG4Page)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LibtiffG4Page)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Keeps each run's time so the ratios can be printed after the table.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) FTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatio(const char* what, const std::string& ours, const std::string& theirs) {
    if (!FTimes.count(ours) || !FTimes.count(theirs)) return;
    std::printf("%s: %.3f (time of ours / time of theirs)\n", what, FTimes[ours] / FTimes[theirs]);
  }

 private:
  std::map<std::string, double> FTimes;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("Flate filter vs zlib inflate", "BM_FlateFilter/min_time:2.000",
                      "BM_ZlibInflate/min_time:2.000");
  reporter.PrintRatio("Group 4 page vs libtiff", "BM_CCITTG4Page/min_time:2.000",
                      "BM_LibtiffG4Page/min_time:2.000");
  benchmark::Shutdown();
  return 0;
}
