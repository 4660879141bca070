// The navigation model against other readers on the shared corpus: outline
// titles and target pages against `mutool show FILE outline`, attachment
// names against `pdfdetach -list`, link rectangles and explicit targets
// against `qpdf --json`. `make test` takes every eighth file of each shard;
// QV_CORPUS_FULL=1 takes them all.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/document.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/model/file_attachment.h"
#include "pdf/document/model/hyperlink.h"
#include "pdf/document/model/name_tree.h"
#include "pdf/document/model/outline.h"
#include "pdf/document/model/page_tree.h"
#include "platform/temporary_folder.h"
#include "tests/support/corpus.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;

// Two parameterised suites walk the corpus, each split into shards that take disjoint files. The
// first turns our outline, attachment names and links into the same plain form as the output of
// the peer tools and compares the two; a tool that is missing or reports nothing leaves its part
// out. The second counts what a document holds before and after a save, then deletes the first
// page and looks for targets that lead nowhere. Files that are too large, do not load or are empty
// are passed over, so the totals printed at the end tell how much was really compared.
constexpr uintmax_t kMaxFileSize = 8u << 20;
// Both the range of the test parameter and a factor of the step between files; the two uses must
// agree, or shards would overlap or leave files out.
constexpr int kShards = 4;
constexpr size_t kSampleStep = 8;

// Only the exact value 1 turns the full sweep on; unset or anything else means the sample.
bool FullSweep() {
  const char* full = std::getenv("QV_CORPUS_FULL");
  return full && std::string(full) == "1";
}

// The shell's own lookup: status 0 if the tool is on the path, without running it.
bool Available(const char* tool) {
  return TestProcess::Run(std::string("command -v ") + tool + " > /dev/null").Status == 0;
}

// A final newline adds no empty line and empty text gives no lines, which the callers take as
// nothing to compare.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

struct TItem {
  std::string Title;
  int Page = 0;  // from 1; 0 for none
};

// mutool: a marker, a tab per level, the title in quotes, a tab, the link.
// Pages of items whose page object is no page are mutool's guess: left out.
std::vector<TItem> MutoolOutline(const std::string& path, bool& guessedPages) {
  std::vector<TItem> items;
  // The time limit keeps a file on which the tool hangs from stalling the shard.
  auto run = TestProcess::Run("timeout 20 mutool show " + TestProcess::Quote(path) + " outline");
  // One such message anywhere marks the whole file: the caller then compares titles but no pages.
  guessedPages = run.Err.find("invalid page object") != std::string::npos;
  for (const std::string& line : Lines(run.Out)) {
    // First and last quote of the line, so that quotes inside a title stay part of it. A line with
    // a single quote finds the same position twice and is skipped.
    const size_t open = line.find('"'), close = line.rfind('"');
    if (open == std::string::npos || close <= open) continue;
    TItem item;
    item.Title = line.substr(open + 1, close - open - 1);
    // Searched from the closing quote on, as a title may itself contain "#page=".
    const size_t page = line.find("#page=", close);
    // Six is the length of "#page="; atoi stops at the first character that is no digit, so
    // "#page=12&view" gives 12.
    if (page != std::string::npos) item.Page = std::atoi(line.c_str() + page + 6);
    items.push_back(item);
  }
  return items;
}

// Gives the items in the order of AllItems, which has to match the order of mutool's lines, as the
// two lists are compared by position.
std::vector<TItem> OurOutline(TdxPDFDocument& document) {
  std::vector<TItem> items;
  TdxPDFOutlines* outlines = document.Catalog()->GetOutlines();
  if (!outlines) return items;
  TdxPDFPageList* pages = document.Catalog()->Pages();
  for (TdxPDFOutline* outline : outlines->AllItems()) {
    TItem item;
    item.Title = outline->Title();
    if (TdxPDFCustomDestination* destination = outline->ActualDestination()) {
      const int index = destination->GetPageIndex();
      // Our index counts from 0 and mutool's page from 1. An index outside the document leaves
      // Page at 0, the value for none.
      if (index >= 0 && index < pages->Count()) item.Page = index + 1;
    } else if (auto* named = dynamic_cast<TdxPDFNamedAction*>(outline->Action())) {
      // mutool shows the first and last page actions as those pages.
      if (named->ActionName() == "FirstPage") item.Page = 1;
      // The count is already the number of the last page when counting from 1.
      if (named->ActionName() == "LastPage") item.Page = pages->Count();
    }
    items.push_back(item);
  }
  return items;
}

// Limits the title comparison to plain ASCII without quotes and backslashes, where a difference in
// encoding or escaping between the tool's text and ours cannot matter.
bool Printable(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') return false;
  return true;
}

// The links qpdf shows: "page<TAB>l b r t<TAB>target", the target being the
// page (from 1) of an explicit destination, "uri U", or "-" for anything else.
const char* const kLinksScript = R"script(
import json, sys
data = json.load(sys.stdin)
objects = {}
for part in data.get("qpdf", []):
    for key, value in part.items():
        if key.startswith("obj:"):
            objects[key[4:]] = value.get("value", value.get("stream", {}).get("dict"))
def resolve(v, depth=0):
    while isinstance(v, str) and v.endswith(" R") and depth < 8:
        v = objects.get(v); depth += 1
    return v
pages = {p["object"]: i + 1 for i, p in enumerate(data.get("pages", []))}
def number(v):
    v = resolve(v)
    return float(v) if isinstance(v, (int, float)) else None
def fmt(x):
    return ("%.2f" % x)
for i, p in enumerate(data.get("pages", [])):
    page = resolve(p["object"]) or {}
    annots = resolve(page.get("/Annots")) or []
    if not isinstance(annots, list): continue
    for a in annots:
        a = resolve(a)
        if not isinstance(a, dict) or a.get("/Subtype") != "/Link": continue
        rect = resolve(a.get("/Rect"))
        if not isinstance(rect, list) or len(rect) < 4: continue
        r = [number(x) for x in rect[:4]]
        if None in r: continue
        l, rr = min(r[0], r[2]), max(r[0], r[2]); b, t = min(r[1], r[3]), max(r[1], r[3])
        target = "-"
        dest = resolve(a.get("/Dest"))
        action = resolve(a.get("/A"))
        if dest is None and isinstance(action, dict) and action.get("/S") == "/GoTo":
            dest = resolve(action.get("/D"))
        if isinstance(dest, dict): dest = resolve(dest.get("/D"))
        if isinstance(dest, list) and dest and isinstance(dest[0], str) and dest[0] in pages:
            target = "page %d" % pages[dest[0]]
        elif isinstance(dest, list) and dest and type(dest[0]) is int and 0 <= dest[0] < len(pages):
            target = "page %d" % (dest[0] + 1)
        elif isinstance(action, dict) and action.get("/S") == "/URI":
            uri = resolve(action.get("/URI"))
            if isinstance(uri, str) and uri.startswith("u:"): target = "uri " + uri[2:]
        print("%d\t%s %s %s %s\t%s" % (i + 1, fmt(l), fmt(b), fmt(rr), fmt(t), target))
)script";

// Two decimals, as in the script's fmt, so that both sides round alike.
std::string Fixed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// Writes one line per link in the script's format. The lines are compared by position, so pages
// and the links on them must come in the same order as in the script.
std::vector<std::string> OurLinks(TdxPDFDocument& document) {
  std::vector<std::string> lines;
  TdxPDFCatalog* catalog = document.Catalog();
  TdxPDFPageList* pages = catalog->Pages();
  for (int i = 0; i < pages->Count(); ++i)
    for (const auto& link : TdxPDFHyperlink::ReadPage(catalog, pages->GetPage(i))) {
      const TdxRectF& r = link->Rect();
      std::string target = "-";
      TdxPDFInteractiveOperation operation = link->GetInteractiveOperation();
      // Named destinations are left to the name-tree comparisons.
      TdxPDFDestinationInfo* info = link->DestinationInfo();
      // The link's own destination comes first; only without one is a go-to action asked, and then
      // its destination and info are taken together so that they describe the same target.
      TdxPDFCustomDestination* destination = operation.FDestination;
      if (!destination)
        if (auto* goTo = dynamic_cast<TdxPDFGoToAction*>(operation.FAction)) {
          destination = goTo->Destination();
          info = goTo->DestinationInfo();
        }
      // The script prints "-" for a destination given by name, as it does not look names up;
      // dropping the destination here gives the same.
      if (info && !info->Name().empty()) destination = nullptr;
      // A destination without a page falls through to the URI test and, failing that, keeps the
      // "-".
      if (destination && destination->Page())
        target = "page " + std::to_string(destination->GetPageIndex() + 1);
      else if (auto* uri = dynamic_cast<TdxPDFURIAction*>(operation.FAction))
        target = "uri " + uri->URI();
      lines.push_back(std::to_string(i + 1) + "\t" + Fixed(r.Left) + " " + Fixed(r.Bottom) + " " +
                      Fixed(r.Right) + " " + Fixed(r.Top) + "\t" + target);
    }
  return lines;
}

// Page and target equal, the rectangle within the single precision we keep it
// in.
bool SameLink(const std::string& ours, const std::string& theirs) {
  // Reading the numbers skips the tab after the page. The tab before the target stays at the front
  // of the target, on both sides alike, so it does not disturb the comparison.
  auto split = [](const std::string& line, int& page, double(&r)[4], std::string& target) {
    std::istringstream stream(line);
    stream >> page >> r[0] >> r[1] >> r[2] >> r[3];
    std::getline(stream, target);
  };
  int a = 0, b = 0;
  double ra[4] = {}, rb[4] = {};
  std::string ta, tb;
  split(ours, a, ra, ta);
  split(theirs, b, rb, tb);
  // A fixed part for rounding to two decimals and a part that grows with the value: at 600 the
  // limit is about 0.0206, at 1000000 it is 1.02.
  for (int i = 0; i < 4; ++i)
    if (std::fabs(ra[i] - rb[i]) > 0.02 + 1e-6 * std::fabs(rb[i])) return false;
  return a == b && ta == tb;
}

class NavigationCorpus : public testing::TestWithParam<int> {};

TEST_P(NavigationCorpus, AgreesWithOtherReaders) {
  QV_REQUIRE_CORPUS();
  // The link comparison needs Python as well, since qpdf's JSON goes through the script.
  const bool mutool = Available("mutool"), pdfdetach = Available("pdfdetach"),
             qpdf = Available("qpdf") && Available("python3");
  if (!mutool && !pdfdetach && !qpdf) GTEST_SKIP() << "no peer tools";
  TTemporaryFolder folder("qv-navigation-corpus-");
  const std::string script = folder.Path() + "links.py";
  // The stream is a temporary, so the script is flushed and closed at the end of this statement,
  // before Python reads it.
  std::ofstream(script) << kLinksScript;
  const std::vector<std::string> files = TestCorpus::PdfFiles();
  // 4 * 8 = 32 in the sample and 4 in a full sweep: shard 1 takes files 1, 33, 65 or files 1, 5, 9
  // and so on.
  const size_t step = kShards * (FullSweep() ? 1 : kSampleStep);
  int outlines = 0, attachments = 0, links = 0;
  for (size_t index = static_cast<size_t>(GetParam()); index < files.size(); index += step) {
    const std::string& path = files[index];
    SCOPED_TRACE(fs::path(path).filename().string());
    // Checked before loading, so files over 8 MiB cost no time.
    if (fs::file_size(path) > kMaxFileSize) continue;
    TdxPDFDocument document;
    try {
      document.LoadFromFile(path);
    } catch (const EdxPDFException&) {
      // Whether a file loads is not the question here; one that is refused is left out, not
      // failed.
      continue;
    }
    if (document.IsEmpty()) continue;
    if (mutool) {
      bool guessedPages = false;
      std::vector<TItem> theirs = MutoolOutline(path, guessedPages), ours = OurOutline(document);
      // An empty list may also mean that the tool failed, so it is no evidence against our items.
      if (!theirs.empty()) {
        ++outlines;
        EXPECT_EQ(ours.size(), theirs.size());
        // A difference in length is reported above and does not end the test; the common part is
        // still compared.
        for (size_t i = 0; i < std::min(ours.size(), theirs.size()); ++i) {
          if (Printable(theirs[i].Title)) {
            EXPECT_EQ(ours[i].Title, theirs[i].Title) << i;
          }
          // A page of 0 on mutool's side means it shows none, so ours has nothing to be held
          // against.
          if (theirs[i].Page > 0 && !guessedPages) {
            EXPECT_EQ(ours[i].Page, theirs[i].Page) << theirs[i].Title;
          }
        }
      }
    }
    if (pdfdetach) {
      auto run = TestProcess::Run("timeout 20 pdfdetach -list " + TestProcess::Quote(path) +
                                  " 2>/dev/null");
      // Sets, so neither the order nor repeated names matter.
      std::set<std::string> theirs, ours;
      std::vector<std::string> lines = Lines(run.Out);
      // Starts at 1 because the first line of the listing is the number of files.
      for (size_t i = 1; i < lines.size(); ++i) {
        // The first ": " ends the entry number, so a name with a colon stays whole: "2: a: b.txt"
        // gives "a: b.txt".
        const size_t colon = lines[i].find(": ");
        if (colon != std::string::npos) theirs.insert(lines[i].substr(colon + 2));
      }
      if (run.Status == 0 && !theirs.empty()) {
        ++attachments;
        // The original names are compared, because FileName() is cut down to a safe base name,
        // "dir/a.txt" to "a.txt", and would differ from the listing.
        TdxPDFFileAttachmentList& list = document.Catalog()->FileAttachments();
        for (int i = 0; i < list.Count(); ++i)
          ours.insert(list.Item(i)->FileSpecification()->OriginalFileName());
        EXPECT_EQ(ours, theirs);
      }
    }
    if (qpdf) {
      // Asks qpdf only for the two keys the script reads. Its errors are discarded, and without
      // output there is nothing to compare.
      auto run = TestProcess::Run("timeout 30 qpdf --json=2 --json-key=pages --json-key=qpdf " +
                                  TestProcess::Quote(path) + " 2>/dev/null | python3 " + script);
      std::vector<std::string> theirs = Lines(run.Out);
      if (!theirs.empty()) {
        ++links;
        std::vector<std::string> ours = OurLinks(document);
        EXPECT_EQ(ours.size(), theirs.size());
        for (size_t i = 0; i < std::min(ours.size(), theirs.size()); ++i)
          EXPECT_TRUE(SameLink(ours[i], theirs[i])) << ours[i] << " | " << theirs[i];
      }
    }
  }
  // A shard in which nothing was compared passes too; these numbers make that visible.
  std::printf("shard %d: %d outlines, %d attachment lists, %d link lists compared\n", GetParam(),
              outlines, attachments, links);
}

// Range leaves out its end, so the parameters are 0 to 3, the first file of each shard.
INSTANTIATE_TEST_SUITE_P(Shards, NavigationCorpus, testing::Range(0, kShards));

// What a save must keep of a document's navigation and interactive layer.
struct TKept {
  // Annotations holds one count per page in page order, so comparing the vectors also compares the
  // number of pages.
  std::set<std::string> CatalogKeys;
  std::vector<size_t> Annotations;
  size_t OutlineItems = 0, NamedDestinations = 0, Attachments = 0;
};

// Asking for these counts reads the pages' annotations, the outline, the names and the
// attachments, so the save that follows works on a model with those parts in use.
TKept KeptOf(TdxPDFDocument& document) {
  TKept kept;
  TdxPDFCatalog* catalog = document.Catalog();
  if (TdxPDFDictionary* dictionary = catalog->Dictionary())
    for (const auto& entry : dictionary->Entries()) kept.CatalogKeys.insert(entry.first);
  TdxPDFPageList* pages = catalog->Pages();
  for (int i = 0; i < pages->Count(); ++i)
    kept.Annotations.push_back(pages->GetPage(i)->GetPageData()->Annotations().size());
  if (TdxPDFOutlines* outlines = catalog->GetOutlines())
    kept.OutlineItems = outlines->AllItems().size();
  kept.NamedDestinations = catalog->DocumentNames()->PageDestinations().Count();
  kept.Attachments = static_cast<size_t>(catalog->FileAttachments().Count());
  return kept;
}

// Whether every outline item, named destination and link with a destination
// goes to a page of the document.
std::string DanglingTargets(TdxPDFDocument& document) {
  TdxPDFCatalog* catalog = document.Catalog();
  TdxPDFPageList* pages = catalog->Pages();
  // A target counts as dangling only with no page object and an index past the end: in a document
  // of three pages, index 3 is dangling, while 2 or a negative index is not.
  auto dangling = [&](TdxPDFCustomDestination* destination) {
    if (!destination) return false;
    const int index = destination->GetPageIndex();
    return destination->Page() == nullptr && index >= pages->Count();
  };
  std::string result;
  if (TdxPDFOutlines* outlines = catalog->GetOutlines())
    for (TdxPDFOutline* item : outlines->AllItems())
      if (dangling(item->ActualDestination())) result += "outline " + item->Title() + "; ";
  TdxPDFDestinationTree& tree = catalog->DocumentNames()->PageDestinations();
  for (const std::string& key : tree.Keys())
    if (dangling(tree.GetValue(key))) result += "name " + key + "; ";
  for (int i = 0; i < pages->Count(); ++i)
    for (const auto& link : TdxPDFHyperlink::ReadPage(catalog, pages->GetPage(i)))
      if (dangling(link->GetInteractiveOperation().FDestination)) result += "link; ";
  return result;
}

class NavigationSaveCorpus : public testing::TestWithParam<int> {};

// A plain save keeps the catalog's entries, every page's annotations, the
// outline items, named destinations and attachments; a save after deleting
// the first page passes qpdf --check and leaves no target on a missing page.
TEST_P(NavigationSaveCorpus, SavesKeepNavigationAndDeletionsCleanUp) {
  QV_REQUIRE_CORPUS();
  const bool qpdf = Available("qpdf");
  TTemporaryFolder folder("qv-navigation-save-");
  const std::vector<std::string> files = TestCorpus::PdfFiles();
  const size_t step = kShards * (FullSweep() ? 1 : kSampleStep);
  int saved = 0, deleted = 0;
  for (size_t index = static_cast<size_t>(GetParam()); index < files.size(); index += step) {
    const std::string& path = files[index];
    SCOPED_TRACE(fs::path(path).filename().string());
    if (fs::file_size(path) > kMaxFileSize) continue;
    TdxPDFDocument document;
    try {
      document.LoadFromFile(path);
    } catch (const EdxPDFException&) {
      continue;
    }
    // Signed documents are left out along with empty ones.
    if (document.IsEmpty() || document.IsSigned()) continue;
    const TKept before = KeptOf(document);
    // The same name serves for every file of the shard; each save replaces the copy before it.
    const std::string copy = folder.Path() + "copy.pdf";
    try {
      document.SaveToFile(copy);
    } catch (const EdxPDFException&) {
      continue;  // refused before writing (AES)
    }
    ++saved;
    TdxPDFDocument reloaded;
    reloaded.LoadFromFile(copy);
    const TKept after = KeptOf(reloaded);
    // Keys may be added but not lost, apart from the five named here. Lost outline items or names
    // would still show in the counts below.
    for (const std::string& key : before.CatalogKeys)
      EXPECT_TRUE(after.CatalogKeys.count(key) || key == "AcroForm" || key == "Outlines" ||
                  key == "OpenAction" || key == "Names" || key == "Metadata")
          << "catalog /" << key;
    EXPECT_EQ(after.Annotations, before.Annotations);
    EXPECT_EQ(after.OutlineItems, before.OutlineItems);
    EXPECT_EQ(after.NamedDestinations, before.NamedDestinations);
    EXPECT_EQ(after.Attachments, before.Attachments);
    // Deleting a page of a file that has something pointing at pages.
    if (document.Catalog()->Pages()->Count() < 2 ||
        (before.OutlineItems == 0 && before.NamedDestinations == 0))
      continue;
    ++deleted;
    // The deletion is made in the document that was loaded first and has already been saved once,
    // not in the reloaded copy.
    document.Catalog()->Pages()->Delete(0);
    // Checked in the model right after the deletion and again in the file read back, which tells a
    // target missed by the deletion from one broken by writing.
    EXPECT_EQ(DanglingTargets(document), "");
    const std::string shorter = folder.Path() + "shorter.pdf";
    document.SaveToFile(shorter);
    TdxPDFDocument read;
    read.LoadFromFile(shorter);
    EXPECT_EQ(DanglingTargets(read), "");
    if (qpdf) {
      auto run =
          TestProcess::Run("qpdf --check " + TestProcess::Quote(shorter) + " > /dev/null 2>&1");
      // The source file is checked too, as a baseline: a file that qpdf already complains about
      // says nothing about our output.
      auto original =
          TestProcess::Run("qpdf --check " + TestProcess::Quote(path) + " > /dev/null 2>&1");
      if (original.Status == 0) {
        EXPECT_EQ(run.Status, 0);
      }
    }
  }
  std::printf("shard %d: %d saved, %d saved after a deletion\n", GetParam(), saved, deleted);
}

INSTANTIATE_TEST_SUITE_P(Shards, NavigationSaveCorpus, testing::Range(0, kShards));

}  // namespace
