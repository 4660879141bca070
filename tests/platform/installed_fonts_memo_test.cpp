/*
 * Tests a file that remembers fontconfig's answers between runs and is valid only while the files,
 * folders, environment variable and context it was made from stay the same. The fixture gives each
 * test a folder of its own with such inputs; Start records them, Store adds answers, and ReadAgain
 * loads the file into a new object as a later run would. On that path the tests change the inputs,
 * damage the file or fill it up. The last test runs this program as a child process to see whether
 * a valid memo spares the reading of the set-up.
 */
#include "platform/installed_fonts_memo.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ft_face.h"
#include "platform/installed_fonts.h"
#include "platform/installed_fonts_loader.h"
#include "tests/support/process.h"

namespace fs = std::filesystem;

namespace {

// The environment variable the memos here depend on; SetUp gives it a known value and TearDown
// removes it.
const char* const kVariable = "QV_MEMO_TEST_VARIABLE";

class InstalledFontsMemo : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qv-memo-XXXXXX").string();
    // Replaces the X characters in place, so pattern must be a writable string and holds the
    // folder's real name afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    FFolder = pattern;
    ::setenv(kVariable, "first", 1);
  }
  void TearDown() override {
    ::unsetenv(kVariable);
    std::error_code error;
    // The overload with an error code does not throw on a file system error, so a failed removal
    // cannot upset the teardown.
    fs::remove_all(FFolder, error);
  }
  std::string Path(const std::string& name) const { return (FFolder / name).string(); }
  static void Put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }
  static std::string Get(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  // A memo in a folder yet to be made, of a font file, a font folder and a
  // path that does not exist.
  std::string MemoFile() const { return Path("cache/Quillon Soft/qvpdf/installed-fonts"); }
  // Makes the inputs before Restart, so that the memo is started from their finished state.
  // "missing" is left out on purpose: a path that does not exist is an input too, and its later
  // appearance must count as a change.
  void Start(TInstalledFontsMemo& memo) const {
    Put(Path("font.ttf"), "font");
    fs::create_directories(Path("fonts"));
    memo.Restart({Path("font.ttf"), Path("fonts"), Path("missing")}, {kVariable}, "21401");
  }
  // Starts from the file alone, with nothing carried over in memory. The default context equals
  // the one in Start; another one stands for a different fontconfig.
  TInstalledFontsMemo ReadAgain(const std::string& context = "21401") const {
    TInstalledFontsMemo memo(MemoFile());
    memo.Read(context);
    return memo;
  }

  fs::path FFolder;
};

TEST_F(InstalledFontsMemo, AnswersComeBackInALaterRun) {
  // Questions and answers with the characters the file format uses itself (spaces, colons, percent
  // signs, newlines), with NUL and non-ASCII bytes, empty, and 3000 characters long; all must come
  // back byte for byte.
  const std::vector<std::pair<std::string, std::string>> answers = {
      {"substitute Times New Roman|b|", "0 /usr/share/fonts/a b/Tinos-Bold.ttf"},
      {"", ""},
      {"a\nb%3A: c\t", std::string("\xC3\xA9\x01\x7F\xFF", 5)},
      {std::string("nul\0inside", 10), std::string(3000, 'x')},
  };
  {
    TInstalledFontsMemo memo(MemoFile());
    memo.Read("21401");
    // No file exists yet, so the memo holds nothing until Start.
    EXPECT_FALSE(memo.IsValid());
    Start(memo);
    for (const auto& [question, answer] : answers) memo.Store(question, answer);
  }
  TInstalledFontsMemo memo = ReadAgain();
  ASSERT_TRUE(memo.IsValid());
  for (const auto& [question, answer] : answers) EXPECT_EQ(memo.Find(question), answer);
  // Differs from a stored question only by the missing "b"; a near match is no match.
  EXPECT_FALSE(memo.Find("substitute Times New Roman||"));
  // The file was replaced whole: no temporary file is left beside it.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(MemoFile()).parent_path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"installed-fonts"});
  // Exactly owner read, write and search: group and others have no access to the folder the memo
  // made.
  EXPECT_EQ(fs::status(fs::path(MemoFile()).parent_path()).permissions() & fs::perms::all,
            fs::perms::owner_all);
}

// Whatever fontconfig's answers came from changes: none of them is taken.
TEST_F(InstalledFontsMemo, AChangeInTheSetUpDropsEveryAnswer) {
  // Each entry changes one input only, so a failure names the input whose change went unnoticed.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"font file rewritten", [&] { Put(Path("font.ttf"), "another font"); }},
      {"font added to the folder", [&] { Put(Path("fonts/new.ttf"), "new"); }},
      {"missing path made", [&] { Put(Path("missing"), ""); }},
      {"font file replaced by a folder",
       [&] {
         // The path still exists afterwards but is of another kind.
         fs::remove(Path("font.ttf"));
         fs::create_directory(Path("font.ttf"));
       }},
      {"variable changed", [] { ::setenv(kVariable, "second", 1); }},
      {"variable unset", [] { ::unsetenv(kVariable); }},
  };
  for (const auto& [name, change] : changes) {
    // Undoes the change of the round before. remove_all is needed for font.ttf as well, since one
    // of the changes leaves a folder there, which Start could not write to as a file.
    fs::remove_all(Path("fonts"));
    fs::remove_all(Path("font.ttf"));
    fs::remove_all(Path("missing"));
    ::setenv(kVariable, "first", 1);
    {
      TInstalledFontsMemo memo(MemoFile());
      Start(memo);
      memo.Store("families", "5:Arial");
    }
    // Shows that the memo held before the change; without this, a memo that was never valid would
    // pass the checks below.
    ASSERT_EQ(ReadAgain().Find("families"), "5:Arial") << name;
    change();
    TInstalledFontsMemo memo = ReadAgain();
    EXPECT_FALSE(memo.IsValid()) << name;
    EXPECT_FALSE(memo.Find("families")) << name;
    // Nothing is added to a memo that does not hold.
    memo.Store("families", "6:Tinos");
    EXPECT_FALSE(memo.Find("families")) << name;
  }
  ::setenv(kVariable, "first", 1);
  TInstalledFontsMemo memo(MemoFile());
  Start(memo);
  memo.Store("families", "5:Arial");
  // The inputs are untouched here, so the context, 21500 against 21401, is the only reason to
  // refuse the memo.
  EXPECT_FALSE(ReadAgain("21500").IsValid()) << "another fontconfig";
}

TEST_F(InstalledFontsMemo, ADamagedOrForeignFileIsNoMemo) {
  {
    TInstalledFontsMemo memo(MemoFile());
    Start(memo);
    memo.Store("families", "5:Arial");
    memo.Store("postscript names", "");
  }
  // The bytes of a valid memo; the damaged files below are mostly made by altering these, so each
  // differs from a good file in one respect.
  const std::string good = Get(MemoFile());
  ASSERT_TRUE(ReadAgain().IsValid());
  const size_t end = good.rfind("end\n");
  ASSERT_NE(end, std::string::npos);
  // Puts a line before the end mark, so the file is still properly closed and only that line can
  // make it invalid.
  auto withLine = [&](const std::string& line) {
    return good.substr(0, end) + line + good.substr(end);
  };
  // With the two stored above, as many answers as are kept.
  std::string full = good.substr(0, end);
  // Adds MaxAnswers - 2 lines: with a limit of 10, i would run from 0 to 7 and the eight lines
  // join the two stored answers.
  for (size_t i = 0; i + 2 < TInstalledFontsMemo::MaxAnswers; ++i)
    full += "answer :q" + std::to_string(i) + " :a\n";
  const std::vector<std::pair<const char*, std::string>> files = {
      {"empty", ""},
      {"cut in half", good.substr(0, good.size() / 2)},
      {"without its end", good.substr(0, end)},
      {"end without a newline", good.substr(0, good.size() - 1)},
      {"something after the end", good + "answer :x :y\n"},
      {"bad escape", withLine("answer :x%G0 :y\n")},
      {"escape cut short", withLine("answer :x :y%4\n")},
      {"field without its colon", withLine("answer x :y\n")},
      {"four words", withLine("answer :x :y :z\n")},
      {"two words", withLine("answer :x\n")},
      {"unknown kind", withLine("question :x :y\n")},
      {"foreign header", "qvpdf installed fonts 2" + good.substr(good.find('\n'))},
      {"no context",
       good.substr(0, good.find('\n') + 1) + good.substr(good.find('\n', good.find('\n') + 1) + 1)},
      {"more answers than kept", full + "answer :one-more :a\nend\n"},
      {"larger than kept",
       withLine("answer :x :" + std::string(TInstalledFontsMemo::MaxFileSize, 'y') + "\n")},
  };
  for (const auto& [name, text] : files) {
    Put(MemoFile(), text);
    TInstalledFontsMemo memo = ReadAgain();
    EXPECT_FALSE(memo.IsValid()) << name;
    EXPECT_FALSE(memo.Find("families")) << name;
  }
  // A full memo still answers, and keeps no more.
  Put(MemoFile(), full + "end\n");
  TInstalledFontsMemo memo = ReadAgain();
  ASSERT_TRUE(memo.IsValid());
  // A new question finds no room, while the next line replaces an answer already held and adds
  // none. This needs q7 among the lines above, so MaxAnswers must be at least 10.
  memo.Store("one more", "a");
  memo.Store("q7", "changed");
  EXPECT_FALSE(ReadAgain().Find("one more"));
  // The memo object is still alive here, so Store has to write the file itself and not leave that
  // to the destructor.
  EXPECT_EQ(ReadAgain().Find("q7"), "changed");
  EXPECT_EQ(ReadAgain().Find("families"), "5:Arial");
}

// Linux lists one entry per thread in this folder, so a result above 1 means that a background
// thread exists.
int ThreadsOfThisProcess() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task")) ++count;
  return count;
}

// Run by the test below in a process of its own, which reads the user's memo
// at its first question: prints what fontconfig's answers gave, and whether
// a reading of its set-up was started.
TEST(InstalledFontsMemoRun, DISABLED_AskForAFace) {
  InstalledFonts::StartLoading();
  // Sampled right after StartLoading, because a short reading could be over by the time the
  // questions below are answered.
  bool reading = ThreadsOfThisProcess() > 1;
  auto face =
      TdxFTFaceRegistry::Instance().FindSubstitute("Times New Roman", true, false, false, true, "");
  std::printf("answers %s|%zu|%zu reading %d\n", face ? face->FamilyName().c_str() : "-",
              InstalledFonts::FamilyNames().size(), InstalledFonts::PostScriptNames().size(),
              reading || ThreadsOfThisProcess() > 1);
}

TEST_F(InstalledFontsMemo, ASecondRunTakesFontconfigsAnswersWithoutReadingItsSetUp) {
  // The cache variable points the child at this test's folder, so its memo lands where MemoFile
  // looks. The link to the running program is resolved here, since in another process it would
  // name that process's program.
  const std::string run = "XDG_CACHE_HOME=" + TestProcess::Quote(Path("cache")) + " " +
                          TestProcess::Quote(fs::read_symlink("/proc/self/exe").string()) +
                          " --gtest_also_run_disabled_tests"
                          " --gtest_filter=InstalledFontsMemoRun.DISABLED_AskForAFace";
  // Runs the child and checks that its reading flag is the expected one, "1" or "0". Returns the
  // output without that flag, so that runs with and without a reading can be compared; an empty
  // string means the line was not found.
  auto answers = [&](const std::string& reading) {
    TestProcess::TResult result = TestProcess::Run(run);
    EXPECT_EQ(result.Status, 0) << result.Out << result.Err;
    size_t at = result.Out.find("answers ");
    size_t end = result.Out.find(" reading " + reading + "\n", at);
    EXPECT_NE(end, std::string::npos) << result.Out;
    return at == std::string::npos || end == std::string::npos ? std::string()
                                                               : result.Out.substr(at, end - at);
  };
  // No memo exists yet, so this run has to read the set-up, and it leaves the memo for the next
  // one.
  std::string first = answers("1");
  EXPECT_NE(first.find("answers "), std::string::npos);
  EXPECT_EQ(first.find("answers -|"), std::string::npos) << "a face for Times New Roman";
  // The counts follow a bar, so "|0" would mean an empty list of families or PostScript names.
  EXPECT_EQ(first.find("|0"), std::string::npos) << "installed fonts listed";
  ASSERT_TRUE(fs::exists(MemoFile()));
  // The memo holds: no reading is started, and the answers are the same.
  EXPECT_EQ(answers("0"), first);
  // A memo that no longer holds is read anew and written again.
  Put(MemoFile(), "damaged");
  // The damaged file forces a reading again; that the next run needs none shows that this one
  // wrote a valid memo.
  EXPECT_EQ(answers("1"), first);
  EXPECT_EQ(answers("0"), first);
}

}  // namespace
