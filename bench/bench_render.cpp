// Drawing pages at 150 dpi into raw images, single-threaded, against MuPDF
// (`mutool draw`, PAM) and poppler (`pdftoppm`, PPM) run as processes on the
// same pages. Two sets of pages:
// - vector: the first page of the corpus's largest files whose first page is
//   vector-only (qvpdf-tool render --classify: paths only, no text, images,
//   shadings, patterns, soft masks or annotations);
// - text: the corpus pages with the most glyphs among those that draw text
//   and paths only (--classify says "text"), counted as the non-blank
//   characters qvpdf-tool text finds on them. A file whose text is that of
//   another (the corpus has copies of one paper with annotations added) is
//   read once, and a file gives at most kPagesPerFile pages, so that a few
//   long documents set in one font do not make up the whole set.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "bench/support/bench_support.h"

namespace {

using BenchSupport::Output;
using BenchSupport::Quote;
using BenchSupport::Run;

constexpr size_t kVectorFiles = 8;
constexpr size_t kTextPages = 20;
constexpr size_t kPagesPerFile = 3;

struct TPage {
  std::string Path;
  int Number = 1;
};

std::vector<TPage>& VectorPages() {
  static std::vector<TPage> pages;
  return pages;
}

std::vector<TPage>& TextPages() {
  static std::vector<TPage> pages;
  return pages;
}

// The tool is given a time limit: the selection reads every corpus file.
std::string ToolOutput(const std::string& arguments) {
  return Output("timeout 60 " + Quote(QV_TOOL_PATH) + " " + arguments + " 2>/dev/null");
}

bool IsVectorPage(const std::string& path) {
  return ToolOutput("render " + Quote(path) + " --page 1 --classify") == "1 vector\n";
}

// Code points that are not white space, in UTF-8 text.
size_t GlyphCount(const std::string& text) {
  size_t count = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80 && c != ' ' && c != '\n' && c != '\r' && c != '\t' && c != '\f' &&
        c != '\v')
      ++count;
  return count;
}

std::vector<TPage> FindTextPages() {
  struct TCandidate {
    size_t Glyphs;
    std::string Path;
    int Number;
  };
  std::vector<TCandidate> candidates;
  std::vector<std::string> paths =
      BenchSupport::FindLargestFiles(SIZE_MAX, [](auto&) { return true; });
  std::sort(paths.begin(), paths.end());
  std::set<size_t> texts;
  for (const std::string& path : paths) {
    std::set<int> textOnly;
    std::istringstream lines(ToolOutput("render " + Quote(path) + " --classify"));
    int number = 0;
    std::string kinds;
    while (lines >> number && std::getline(lines >> std::ws, kinds))
      if (kinds == "text") textOnly.insert(number);
    if (textOnly.empty()) continue;
    std::string text = ToolOutput("text " + Quote(path));
    if (!texts.insert(std::hash<std::string>()(text)).second) continue;
    size_t start = 0;
    for (int page = 1; start <= text.size(); ++page) {
      size_t end = std::min(text.find('\f', start), text.size());
      std::string pageText = text.substr(start, end - start);
      if (textOnly.count(page)) candidates.push_back({GlyphCount(pageText), path, page});
      start = end + 1;
    }
  }
  std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
    return std::tie(b.Glyphs, a.Path, a.Number) < std::tie(a.Glyphs, b.Path, b.Number);
  });
  std::vector<TPage> pages;
  std::vector<std::string> files;
  for (const TCandidate& candidate : candidates) {
    if (pages.size() == kTextPages) break;
    if (std::count(files.begin(), files.end(), candidate.Path) >=
            static_cast<std::ptrdiff_t>(kPagesPerFile) ||
        Run({"mutool", "info", candidate.Path}) != 0)
      continue;
    files.push_back(candidate.Path);
    pages.push_back({candidate.Path, candidate.Number});
  }
  return pages;
}

const std::string& Scratch() {
  static const std::string prefix = "/tmp/qv_bench_render_" + std::to_string(getpid());
  return prefix;
}

void RenderOurs(const std::vector<TPage>& pages) {
  for (const TPage& page : pages)
    Run({QV_TOOL_PATH, "render", page.Path, "--page", std::to_string(page.Number), "--dpi", "150",
         "--format", "ppm", "--threads", "1", "--out", Scratch()});
}

void RenderMutool(const std::vector<TPage>& pages) {
  for (const TPage& page : pages)
    Run({"mutool", "draw", "-q", "-r", "150", "-o", Scratch() + ".pam", page.Path,
         std::to_string(page.Number)});
}

void RenderPdftoppm(const std::vector<TPage>& pages) {
  for (const TPage& page : pages) {
    std::string number = std::to_string(page.Number);
    Run({"pdftoppm", "-q", "-cropbox", "-r", "150", "-f", number, "-l", number, "-singlefile",
         page.Path, Scratch()});
  }
}

void BM_OursRender(benchmark::State& state) {
  for (auto _ : state) RenderOurs(VectorPages());
}

void BM_MutoolDraw(benchmark::State& state) {
  for (auto _ : state) RenderMutool(VectorPages());
}

void BM_Pdftoppm(benchmark::State& state) {
  for (auto _ : state) RenderPdftoppm(VectorPages());
}

void BM_OursRenderText(benchmark::State& state) {
  for (auto _ : state) RenderOurs(TextPages());
}

void BM_MutoolDrawText(benchmark::State& state) {
  for (auto _ : state) RenderMutool(TextPages());
}

void BM_PdftoppmText(benchmark::State& state) {
  for (auto _ : state) RenderPdftoppm(TextPages());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (const std::string& path : BenchSupport::FindLargestFiles(kVectorFiles, [](auto& path) {
         return IsVectorPage(path) && Run({"mutool", "info", path}) == 0;
       }))
    VectorPages().push_back({path, 1});
  TextPages() = FindTextPages();
  if (VectorPages().empty() && TextPages().empty()) {
    std::printf("bench_render: no corpus files found; nothing to measure\n");
    return 0;
  }
  for (const TPage& page : VectorPages()) std::printf("vector page 1 of %s\n", page.Path.c_str());
  for (const TPage& page : TextPages())
    std::printf("text page %d of %s\n", page.Number, page.Path.c_str());
  BenchSupport::RegisterRepeated({{"BM_OursRender", &BM_OursRender},
                                  {"BM_MutoolDraw", &BM_MutoolDraw},
                                  {"BM_Pdftoppm", &BM_Pdftoppm},
                                  {"BM_OursRenderText", &BM_OursRenderText},
                                  {"BM_MutoolDrawText", &BM_MutoolDrawText},
                                  {"BM_PdftoppmText", &BM_PdftoppmText}});
  BenchSupport::RunAndPrintRatios(
      {{"Vector page at 150 dpi vs mutool draw", "BM_OursRender", "BM_MutoolDraw"},
       {"Vector page at 150 dpi vs pdftoppm", "BM_OursRender", "BM_Pdftoppm"},
       {"Text-heavy page at 150 dpi vs mutool draw", "BM_OursRenderText", "BM_MutoolDrawText"},
       {"Text-heavy page at 150 dpi vs pdftoppm", "BM_OursRenderText", "BM_PdftoppmText"}});
  for (const TPage& page : TextPages())
    std::remove((Scratch() + std::to_string(page.Number) + ".ppm").c_str());
  for (const char* suffix : {".pam", ".ppm", "1.ppm"}) std::remove((Scratch() + suffix).c_str());
  benchmark::Shutdown();
  return 0;
}
