// Stream filter throughput against the libraries that do the same work:
// Flate against zlib's own inflate on the same data, and Group 4 fax against libtiff.
#include <benchmark/benchmark.h>
#include <tiffio.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <string>

#include "bench/support/bench_support.h"
#include "pdf/base/filters/flate_lzw_filters.h"
#include "pdf/base/filters/stream_filter_factory.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_value.h"

namespace {

// Something like page content: operators, numbers and text, 32 MiB of it.
const TBytes& ContentData() {
  // The static is filled on first use, so the 32 MiB are generated once and every later call
  // returns the same bytes. The seed is fixed, which makes the data equal from run to run.
  static const TBytes data = [] {
    TBytes out;
    out.reserve(32 << 20);
    uint32_t state = 1;
    const char* words[] = {"BT ", "ET ", "Tf ", "Td ",      "TJ ", "re f ",
                           "q ",  "Q ",  "cm ", "(Hello) ", "/F1 "};
    // The size is tested before a token is appended, so the data can end a few bytes past 32 MiB.
    // Callers therefore ask for ContentData().size() and do not repeat the constant.
    while (out.size() < (32u << 20)) {
      // A linear congruential step that relies on uint32_t wrapping. From 1 it gives 1103527590,
      // whose shifted parts are 838, 54 and word 10, so the first token is "838.54 /F1 ".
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
  // Both Flate cases decode these same bytes, so the encoder's choices affect them alike.
  static const TBytes data = TdxPDFFlateDecodeFilter::Encode(ContentData());
  return data;
}

void BM_FlateFilter(benchmark::State& state) {
  const TBytes& input = CompressedContent();
  // One filter object serves all iterations here; BM_FlateFilterSmall creates one per stream
  // instead.
  auto filter = TdxPDFStreamFilterFactory::Create("FlateDecode", nullptr);
  for (auto _ : state) {
    TBytes output = filter->Decode(input);
    benchmark::DoNotOptimize(output.data());
    if (output.size() != ContentData().size()) state.SkipWithError("wrong size");
  }
  // Counts decompressed bytes, as BM_ZlibInflate does, so the two throughputs can be compared
  // directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ContentData().size()));
}

// zlib's inflate into an output of the known size: the best the filter could do.
void BM_ZlibInflate(benchmark::State& state) {
  const TBytes& input = CompressedContent();
  for (auto _ : state) {
    // Allocated inside the loop because the filter also returns a new buffer for each decode.
    TBytes output(ContentData().size());
    // In and out parameter: uncompress takes the capacity from it and stores the length written,
    // so it is set anew in each iteration.
    uLongf size = output.size();
    if (uncompress(output.data(), &size, input.data(), input.size()) != Z_OK)
      state.SkipWithError("inflate");
    benchmark::DoNotOptimize(output.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ContentData().size()));
}

// A small content stream: most streams of a file are a few kilobytes.
const TBytes& SmallContent() {
  // Copies the first 16 KiB, which ContentData() is long enough to supply.
  static const TBytes data(ContentData().begin(), ContentData().begin() + (16 << 10));
  return data;
}

void BM_FlateFilterSmall(benchmark::State& state) {
  TBytes input = TdxPDFFlateDecodeFilter::Encode(SmallContent());
  for (auto _ : state) {
    // Creating the filter is part of the timed work: on a short stream the set-up is a noticeable
    // share of the cost.
    TBytes output = TdxPDFStreamFilterFactory::Create("FlateDecode", nullptr)->Decode(input);
    benchmark::DoNotOptimize(output.data());
  }
}

void BM_ZlibInflateSmall(benchmark::State& state) {
  TBytes input = TdxPDFFlateDecodeFilter::Encode(SmallContent());
  for (auto _ : state) {
    TBytes output(SmallContent().size());
    uLongf size = output.size();
    uncompress(output.data(), &size, input.data(), input.size());
    benchmark::DoNotOptimize(output.data());
  }
}

// An A4 page at 600 dpi of text-like shapes, Group 4 encoded by libtiff.
constexpr int kPageWidth = 4960, kPageHeight = 7016;

const TBytes& G4Page() {
  static const TBytes data = [] {
    // A writable array, since mkstemp replaces the X's in place. Its descriptor is closed at once
    // because libtiff opens the file by path.
    char path[] = "/tmp/qv_bench_g4_XXXXXX";
    int fd = mkstemp(path);
    close(fd);
    TIFF* tiff = TIFFOpen(path, "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kPageWidth);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kPageHeight);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    // One strip holds the whole page, so strip 0 read raw is the complete Group 4 data.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kPageHeight);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    // Lines of glyph-like shapes (stems, bars and bowls in 36-pixel cells) with a
    // little scanner noise, like a scanned page of text.
    TBytes row((kPageWidth + 7) / 8);
    uint32_t seed = 3;
    for (int y = 0; y < kPageHeight; ++y) {
      std::fill(row.begin(), row.end(), 0);
      int line = y / 72, inLine = y % 72;
      bool textLine = y > 400 && y < kPageHeight - 400 && inLine >= 12 && inLine < 60;
      for (int x = 400; textLine && x < kPageWidth - 400; ++x) {
        int cell = x / 36, cx = x % 36, cy = inLine - 12;
        // Hashes cell and line, not the pixel, so all pixels of a cell agree on its shape. The low
        // four bits switch stem, bar, top and bowl on independently.
        uint32_t glyph = static_cast<uint32_t>(cell * 2654435761u ^ line * 40503u) >> 7;
        if (glyph % 7 == 0 || cx >= 30) continue;  // spaces and letter gaps
        bool stem = (glyph & 1) && cx >= 4 && cx < 9;
        bool bar = (glyph & 2) && (cy >= 20 && cy < 25);
        bool top = (glyph & 4) && cy < 5 && cx >= 4;
        int dx = cx - 17, dy = cy - 30;
        // A ring around (17, 30) in the cell, with radii of roughly 8.4 to 12.2 pixels.
        bool bowl = (glyph & 8) && dx * dx + dy * dy < 150 && dx * dx + dy * dy > 70;
        if (stem || bar || top || bowl)
          row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
      for (int k = 0; k < 3; ++k) {
        // Up to three noise pixels per row, margins included, so no row is entirely white.
        seed = seed * 1664525 + 1013904223;
        int x = static_cast<int>((seed >> 8) % kPageWidth);
        // The leftmost pixel is the high bit: x = 403 sets 0x10 in byte 50.
        row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
      TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0);
    }
    // Closing writes out the strip and the directory, so it has to come before the file is
    // reopened for reading.
    TIFFClose(tiff);
    tiff = TIFFOpen(path, "r");
    // Sized by the compressed length, then cut to the count actually read; the raw read does no
    // decoding.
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
  // A negative K selects Group 4. Columns and Rows have to match the encoded page, as the raw
  // strip does not carry its dimensions.
  parameters->Add("K", MakeRef<TdxPDFInteger>(-1));
  parameters->Add("Columns", MakeRef<TdxPDFInteger>(kPageWidth));
  parameters->Add("Rows", MakeRef<TdxPDFInteger>(kPageHeight));
  // Set bits stand for black, as in the MINISWHITE page that was encoded.
  parameters->Add("BlackIs1", MakeRef<TdxPDFBoolean>(true));
  auto filter = TdxPDFStreamFilterFactory::Create("CCITTFaxDecode", parameters.get());
  const TBytes& input = G4Page();
  for (auto _ : state) {
    TBytes output = filter->Decode(input);
    benchmark::DoNotOptimize(output.data());
    // Rows are padded to whole bytes: 620 bytes × 7016 rows = 4349920.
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
  // These tags have to repeat those in G4Page(), because libtiff decodes the raw strip by them.
  TIFFSetField(out, TIFFTAG_IMAGEWIDTH, kPageWidth);
  TIFFSetField(out, TIFFTAG_IMAGELENGTH, kPageHeight);
  TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, kPageHeight);
  TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  // Copied because TIFFWriteRawStrip takes a non-const pointer.
  TBytes strip = G4Page();
  TIFFWriteRawStrip(out, 0, strip.data(), static_cast<tmsize_t>(strip.size()));
  TIFFClose(out);
  TIFF* in = TIFFOpen(path, "r");
  // One buffer is reused for all iterations, whereas the filter's time includes making its output.
  TBytes output(static_cast<size_t>((kPageWidth + 7) / 8 * kPageHeight));
  for (auto _ : state) {
    // Returns the decoded byte count, or -1 on failure; the comparison below catches both an error
    // and a short strip.
    tmsize_t n = TIFFReadEncodedStrip(in, 0, output.data(), static_cast<tmsize_t>(output.size()));
    if (n != static_cast<tmsize_t>(output.size())) state.SkipWithError("libtiff");
    benchmark::DoNotOptimize(output.data());
  }
  TIFFClose(in);
  std::remove(path);
}

// Medians of several runs: the machine is shared, single runs are noisy.
#define QV_BENCH_CASE(name)           \
  BENCHMARK(name)                     \
      ->Unit(benchmark::kMillisecond) \
      ->MinTime(0.5)                  \
      ->Repetitions(7)                \
      ->ReportAggregatesOnly(true)
// Each macro registers its case during static initialisation, before main runs.
QV_BENCH_CASE(BM_FlateFilter);
QV_BENCH_CASE(BM_ZlibInflate);
QV_BENCH_CASE(BM_FlateFilterSmall);
QV_BENCH_CASE(BM_ZlibInflateSmall);
QV_BENCH_CASE(BM_CCITTG4Page);
QV_BENCH_CASE(BM_LibtiffG4Page);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The names have to match the registered functions exactly; each entry sets our case against the
  // library's.
  BenchSupport::RunAndPrintRatios(
      {{"Flate filter vs zlib inflate", "BM_FlateFilter", "BM_ZlibInflate"},
       {"Flate filter vs zlib inflate, 16 KiB stream", "BM_FlateFilterSmall",
        "BM_ZlibInflateSmall"},
       {"Group 4 page vs libtiff", "BM_CCITTG4Page", "BM_LibtiffG4Page"}});
  benchmark::Shutdown();
  return 0;
}
