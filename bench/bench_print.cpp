// Printing a 100-page text document to a PDF file as vectors (sheets of the
// pages' own size, so nothing is scaled), in this process, against
// `mutool convert -F pdf` (MuPDF drawing every page into a new PDF) and qpdf
// copying the same pages (`qpdf --empty --pages IN 1-z -- OUT`), both run as
// processes. Also prints the output sizes against theirs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "pdf/document/document.h"
#include "platform/temporary_folder.h"
#include "viewer/printing/print_job.h"

namespace {

using BenchSupport::Run;

// Set once by main, before anything calls Input or Output. Both append a bare file name, so the
// path held here has to end in its own separator.
std::string& Folder() {
  static std::string folder;
  return folder;
}

std::string Input() {
  return Folder() + "text.pdf";
}
std::string Output(const char* tool) {
  return Folder() + tool + ".pdf";
}

// 100 Letter pages of 50 lines of Helvetica text each.
void WriteTextDocument(const std::string& fileName) {
  // Objects 1 to 3 are the catalog, the page tree and the font. Page i (from 0) is then object 4 +
  // 2i and its content stream 5 + 2i: the first page is 4 and 5, the last 202 and 203. The push
  // order below has to keep to these numbers, since the references are written from them.
  const int pages = 100;
  std::vector<std::string> objects;  // object i + 1
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < pages; ++i) {
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                      std::to_string(5 + 2 * i) + " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
    // The ' operator moves down by the 12-point leading before it shows its string, so the lines
    // run from y = 728 down to y = 140, all within the 792-point page.
    std::string content = "BT /F1 10 Tf 12 TL 56 740 Td\n";
    for (int line = 0; line < 50; ++line)
      content += "(Page " + std::to_string(i + 1) + ", line " + std::to_string(line + 1) +
                 ": the quick brown fox jumps over the lazy dog, again and again.) '\n";
    content += "ET";
    // The length counts the content alone, not the line break put before endstream.
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                      "\nendstream");
  }
  std::string file = "%PDF-1.7\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, so it is the byte position of its "N 0 obj" line, which
    // the cross-reference table needs.
    offsets.push_back(file.size());
    file += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  size_t xref = file.size();
  // One entry more than there are objects: entry 0 is the head of the free list. 203 objects give
  // 204 here and in /Size.
  file += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    // A cross-reference entry is exactly 20 bytes, with the space before the line feed; the 21st
    // byte is for the terminating null.
    char entry[21];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    file += entry;
  }
  file += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
          " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  // Binary, so that no line-end translation can shift the offsets recorded above.
  std::ofstream(fileName, std::ios::binary) << file;
}

void BM_OursPrintToFile(benchmark::State& state) {
  TdxPDFViewerPrinterPage page;
  page.Paper = TdxPrintPaper::Letter();
  page.ScaleMode = smFit;
  TdxPrintTarget target;
  target.FileName = Output("ours");
  // The document is loaded anew in each iteration, because the two tools also open and read the
  // input in every run.
  for (auto _ : state) {
    TdxPDFDocument document;
    document.LoadFromFile(Input());
    PrintDocument(&document, ra0, page, {}, target);
  }
}

void BM_MutoolConvert(benchmark::State& state) {
  for (auto _ : state) Run({"mutool", "convert", "-F", "pdf", "-o", Output("mutool"), Input()});
}

void BM_QpdfPages(benchmark::State& state) {
  for (auto _ : state) Run({"qpdf", "--empty", "--pages", Input(), "1-z", "--", Output("qpdf")});
}

void PrintSizeRatio(const char* what, const char* theirs) {
  std::error_code error;
  auto ours = std::filesystem::file_size(Output("ours"), error);
  auto other = std::filesystem::file_size(Output(theirs), error);
  // A zero size of theirs would be the divisor below, so nothing is printed then.
  if (error || other == 0) return;
  std::printf("%s: %.3f (output size of ours / output size of theirs; %llu / %llu bytes)\n", what,
              static_cast<double>(ours) / static_cast<double>(other),
              static_cast<unsigned long long>(ours), static_cast<unsigned long long>(other));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TTemporaryFolder folder("qv-bench-print-");
  // Has to come before Input is first called, on the next line.
  Folder() = folder.Path();
  WriteTextDocument(Input());
  // Run gives -1 for a program that did not start or did not exit normally. Any exit status of
  // mutool will do here, while qpdf has to report 0.
  if (Run({"mutool", "-v"}) < 0 || Run({"qpdf", "--version"}) != 0) {
    std::printf("bench_print: mutool and qpdf are needed\n");
    return 0;
  }
  // The names are keys: RunAndPrintRatios finds the medians by the same strings, and a pair with
  // an unknown name prints no ratio.
  BenchSupport::RegisterRepeated({{"BM_OursPrintToFile", &BM_OursPrintToFile},
                                  {"BM_MutoolConvert", &BM_MutoolConvert},
                                  {"BM_QpdfPages", &BM_QpdfPages}});
  BenchSupport::RunAndPrintRatios(
      {{"Print 100 text pages to a file (in process) vs mutool convert -F pdf",
        "BM_OursPrintToFile", "BM_MutoolConvert"},
       {"Print 100 text pages to a file (in process) vs qpdf --pages", "BM_OursPrintToFile",
        "BM_QpdfPages"}});
  // Only after the benchmarks, as it measures the files their last iterations left in the folder.
  PrintSizeRatio("Output size vs mutool convert -F pdf", "mutool");
  PrintSizeRatio("Output size vs qpdf --pages", "qpdf");
  benchmark::Shutdown();
  return 0;
}
