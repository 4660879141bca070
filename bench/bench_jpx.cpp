// Decoding JPEG 2000 images against opj_decompress with the same number of
// threads (1 and 4): the corpus's largest JPX images (their streams taken out
// with qpdf) and 4000 × 3000 pictures made with opj_compress in several kinds
// (5-3 and 9-7, with and without the component transform, tiles, code-block
// and precinct sizes, layers, 16-bit gray). Both run as processes pinned to
// the same processors with taskset and write a PNM: ours is this program with
// --decode. The runs of the two alternate, so that the load of the shared
// machine falls on both; the medians give the ratios, of elapsed time and of
// processor time. A name on the command line races only the made kinds whose
// name contains it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "imaging/jpx_image.h"

extern char** environ;

namespace {

using BenchSupport::Output;
using BenchSupport::Quote;
using BenchSupport::Run;

struct TImageFile {
  std::string Name;
  std::string Path;
  int64_t Pixels = 0;
};

std::string Scratch() {
  static const std::string folder = [] {
    auto path =
        std::filesystem::temp_directory_path() / ("qv-bench-jpx-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path.string();
  }();
  return folder;
}

std::string Self() {
  return std::filesystem::read_symlink("/proc/self/exe").string();
}

TBytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  TBytes bytes(std::filesystem::file_size(path));
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  return bytes;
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

std::vector<std::string> Pinned(int threads, std::vector<std::string> command) {
  std::vector<std::string> result = {"taskset", "-c", "0-" + std::to_string(threads - 1)};
  result.insert(result.end(), command.begin(), command.end());
  return result;
}
std::vector<std::string> OursCommand(const TImageFile& image, int threads) {
  return Pinned(threads, {Self(), "--decode", image.Path, Scratch() + "/q.pnm"});
}
std::vector<std::string> OpenJpegCommand(const TImageFile& image, int threads) {
  return Pinned(threads, {"opj_decompress", "-threads", std::to_string(threads), "-i", image.Path,
                          "-o", Scratch() + "/o.pnm"});
}

// The elapsed and the processor time (user and system, every thread) of a
// run of the command; negative when it failed.
struct TCost {
  double Wall = -1, Processor = -1;
};
TCost Measure(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int status = -1;
  rusage usage{};
  TCost cost;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
      wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    cost.Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    cost.Processor = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  }
  posix_spawn_file_actions_destroy(&actions);
  return cost;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// The median costs of ours and of opj_decompress over alternating runs.
struct TTimes {
  TCost Ours, Theirs;
};
TTimes Race(const TImageFile& image, int threads, int repetitions) {
  std::vector<double> ours[2], theirs[2];
  for (int i = 0; i < repetitions; ++i) {
    const TCost a = Measure(OursCommand(image, threads));
    const TCost b = Measure(OpenJpegCommand(image, threads));
    ours[0].push_back(a.Wall);
    ours[1].push_back(a.Processor);
    theirs[0].push_back(b.Wall);
    theirs[1].push_back(b.Processor);
  }
  return {{Median(ours[0]), Median(ours[1])}, {Median(theirs[0]), Median(theirs[1])}};
}

// The corpus's JPEG 2000 streams that we and opj_decompress both decode,
// largest first.
std::vector<TImageFile> FindCorpusImages() {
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
      const TImageFile image{
          std::filesystem::path(file).filename().string() + " object " + std::to_string(object),
          named, pixels};
      if (Measure(OursCommand(image, 1)).Wall < 0 || Measure(OpenJpegCommand(image, 1)).Wall < 0)
        continue;
      found.push_back(image);
    }
  }
  std::sort(found.begin(), found.end(),
            [](const TImageFile& a, const TImageFile& b) { return a.Pixels > b.Pixels; });
  if (found.size() > 3) found.resize(3);
  return found;
}

// A picture with gradients, edges and noise: RGB, or gray with 16 bits.
std::string MakePicture(int width, int height, bool sixteenBitGray) {
  const std::string path = Scratch() + (sixteenBitGray ? "/made16.pgm" : "/made.ppm");
  std::ofstream out(path, std::ios::binary);
  const int components = sixteenBitGray ? 1 : 3;
  out << (sixteenBitGray ? "P5" : "P6") << "\n"
      << width << " " << height << "\n"
      << (sixteenBitGray ? 65535 : 255) << "\n";
  std::vector<char> row;
  uint32_t state = 7;
  for (int y = 0; y < height; ++y) {
    row.clear();
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < components; ++c) {
        state = state * 1664525u + 1013904223u;
        int value = (x / (3 + c) + y / (2 + c)) % 256 + int(state >> 29) - 4;
        if (((x / 97) ^ (y / 61)) & 1) value = 255 - value;
        value = std::clamp(value, 0, 255);
        if (sixteenBitGray) {
          const int wide = value * 256 + int(state >> 24);
          row.push_back(char(wide >> 8));
          row.push_back(char(wide & 0xFF));
        } else {
          row.push_back(char(value));
        }
      }
    out.write(row.data(), std::streamsize(row.size()));
  }
  return path;
}

struct TMadeKind {
  const char* Name;
  const char* Options;
  bool SixteenBitGray;
};

// The kinds whose name contains `only`.
std::vector<TImageFile> MakeImages(const std::string& only) {
  const int width = 4000, height = 3000;
  const TMadeKind kinds[] = {
      {"rgb 5-3", "", false},
      {"rgb 9-7 10:1", "-I -r 10", false},
      {"rgb 5-3 no transform", "-mct 0", false},
      {"rgb 9-7 no transform", "-I -r 10 -mct 0", false},
      {"rgb 9-7 near lossless", "-I", false},
      {"rgb 5-3 tiles 512", "-t 512,512", false},
      {"rgb 9-7 tiles 1024, blocks 32x32", "-I -r 10 -t 1024,1024 -b 32,32", false},
      {"rgb 5-3 precincts 128, blocks 16x16", "-c [128,128] -b 16,16", false},
      {"rgb 9-7 three layers", "-I -r 40,20,10", false},
      {"gray 16-bit 5-3", "", true},
  };
  std::vector<TImageFile> made;
  std::string input[2];
  for (const TMadeKind& kind : kinds) {
    if (std::string(kind.Name).find(only) == std::string::npos) continue;
    std::string& picture = input[kind.SixteenBitGray ? 1 : 0];
    if (picture.empty()) picture = MakePicture(width, height, kind.SixteenBitGray);
    const std::string output = Scratch() + "/made" + std::to_string(made.size()) + ".j2k";
    std::vector<std::string> arguments = {"opj_compress", "-i", picture, "-o", output};
    std::istringstream options(kind.Options);
    for (std::string option; options >> option;) arguments.push_back(option);
    if (Run(arguments) == 0) made.push_back({kind.Name, output, int64_t(width) * height});
  }
  return made;
}

// Races every image at each thread count; prints each image's ratios and
// the ratios of a group's summed medians: elapsed time, and processor time
// (which the load of a shared machine disturbs less).
void RaceGroup(const char* group, const std::vector<TImageFile>& images, int repetitions) {
  for (int threads : {1, 4}) {
    TCost ours{0, 0}, theirs{0, 0};
    for (const TImageFile& image : images) {
      const TTimes times = Race(image, threads, repetitions);
      std::printf(
          "  %d thread%s  %-36s ours %6.3f s (cpu %6.3f)  opj_decompress %6.3f s (cpu %6.3f)  "
          "ratio %.2f (cpu %.2f)\n",
          threads, threads > 1 ? "s" : " ", image.Name.c_str(), times.Ours.Wall,
          times.Ours.Processor, times.Theirs.Wall, times.Theirs.Processor,
          times.Ours.Wall / times.Theirs.Wall, times.Ours.Processor / times.Theirs.Processor);
      std::fflush(stdout);
      ours.Wall += times.Ours.Wall;
      ours.Processor += times.Ours.Processor;
      theirs.Wall += times.Theirs.Wall;
      theirs.Processor += times.Theirs.Processor;
    }
    std::printf(
        "%s vs opj_decompress, %d thread%s: %.3f (median time of ours / theirs); processor time "
        "%.3f\n",
        group, threads, threads > 1 ? "s" : "", ours.Wall / theirs.Wall,
        ours.Processor / theirs.Processor);
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--decode") == 0) {
    try {
      DecodeToPnm(argv[2], argv[3]);
    } catch (...) {
      return 1;
    }
    return 0;
  }
  if (Run({"opj_decompress", "-h"}) < 0 || Run({"taskset", "-V"}) < 0) {
    std::printf("bench_jpx: opj_decompress or taskset missing, nothing to measure\n");
    return 0;
  }
  // A name given on the command line keeps only the made kinds that contain it.
  const std::string only = argc > 1 ? argv[1] : "";
  const std::vector<TImageFile> corpus =
      only.empty() ? FindCorpusImages() : std::vector<TImageFile>{};
  const std::vector<TImageFile> made = MakeImages(only);
  std::vector<std::string> files;
  for (const TImageFile& image : corpus) files.push_back(image.Path);
  for (const TImageFile& image : made) files.push_back(image.Path);
  if (BenchSupport::PrintFiles("bench_jpx", files)) {
    if (!corpus.empty()) RaceGroup("Largest corpus JPX images", corpus, 7);
    RaceGroup("4000x3000 made images", made, 3);
  }
  std::filesystem::remove_all(Scratch());
  return 0;
}
