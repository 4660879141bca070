/*
 * Runs the designer's settings against real files: where the ini files lie, how the language code
 * is read and saved, how the recent list is kept, and last the window's title and the question
 * before closing. The sandbox is made before the designer, which finds its folders through the
 * environment that the sandbox sets. AppendToFileList changes a list file before it returns, so
 * its tests compare the file at once. AppendToRecentFiles leaves the writing to another thread, so
 * a test must flush the writer before it compares the file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <thread>

#include "shell/form_designer.h"
#include "shell/settings.h"
#include "tests/shell/shell_test_support.h"

namespace {

// The UTF-8 byte order mark. List files are expected to begin with it, while settings.ini is
// written without one.
const std::string Bom = "\xEF\xBB\xBF";

// Builds the whole expected file, so a comparison also covers the mark and the last line's end.
// With no lines it gives the mark alone, which is how an emptied list looks.
std::string ListText(const std::vector<std::string>& lines) {
  std::string text = Bom;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// A form without a window: it keeps the caption it is given, answers questions from Answer and
// counts them, so a test can tell "closed unasked" from "closed after a Yes".
class NoForm : public IqvDesignerForm {
 public:
  std::string Caption() const override { return FCaption; }
  void SetCaption(const std::string& caption) override { FCaption = caption; }
  TAnswer AskQuestion(const std::string&, const std::string&, const std::string&,
                      const std::string&) override {
    ++Questions;
    return Answer;
  }
  std::string FCaption;
  TAnswer Answer = TAnswer::Cancel;
  int Questions = 0;
};

TEST(SettingsPaths, UnderTheConfigFolderKeepingTheSubPath) {
  TShellSandbox sandbox;
  NoForm form;
  TqvPdfFormDesigner designer(&form);
  std::string data = sandbox.DataFolder().string();
  EXPECT_EQ(designer.Settings().SettingsFileName(), data + "/settings.ini");
  EXPECT_EQ(designer.Settings().RecentFileName(), data + "/recent.ini");
  EXPECT_EQ(designer.Settings().PinnedFileName(), data + "/pinned.ini");
  // A user ID moves the data folder below users/<id>, on the same designer and without a reload.
  designer.SetUserID("anna");
  EXPECT_EQ(designer.Settings().RecentFileName(),
            (sandbox.Config() / "Quillon Soft/qvpdf/users/anna/data/recent.ini").string());
  // Runs of slashes become one, the leading pair included.
  EXPECT_EQ(TqvBaseSettings::CleanPath("//share////a//b"), "/share/a/b");
}

TEST(SettingsPaths, UserIdsThatLeaveTheFolderAreRefused) {
  TShellSandbox sandbox;
  NoForm form;
  TqvPdfFormDesigner designer(&form);
  std::string before = designer.Settings().RecentFileName();
  // Either kind of slash is refused, and so are two dots anywhere: "x.." names no parent folder,
  // yet it throws too.
  for (const char* id : {"../x", "..", "a/b", "a\\b", "x.."}) {
    SCOPED_TRACE(id);
    EXPECT_THROW(designer.SetUserID(id), std::invalid_argument);
    // A refused ID must leave the earlier folder in use, not a half-changed path.
    EXPECT_EQ(designer.Settings().RecentFileName(), before);
  }
}

TEST(SettingsFile, LanguageCodeFromTheFile) {
  struct TCase {
    const char* Content;  // nullptr: no file
    const char* Code;
  } cases[] = {
      {nullptr, "eng"},
      {"[app]\nlanguage=srb_cyr\n", "srb_cyr"},
      {"\xEF\xBB\xBF[app]\r\nlanguage=srb_lat\r\n", "srb_lat"},
      {"[other]\nlanguage=srb_lat\n", "eng"},      // no section "app"
      {"[APP]\nLanguage = SRB_LAT\n", "SRB_LAT"},  // names without regard to case, value kept
      {"[app]\nlanguage=deu\n", "eng"},            // no such language
      {"[app]\nlanguage=\n", "eng"},
      {"[app]\nlanguage=srb_lat\xFF\xFE\n", "eng"},  // no UTF-8 text
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Content ? test.Content : "(none)");
    TShellSandbox sandbox;
    if (test.Content) sandbox.Write("config/Quillon Soft/qvpdf/data/settings.ini", test.Content);
    NoForm form;
    TqvPdfFormDesigner designer(&form);
    // Set to something other than the default, so that the rows expecting "eng" show that loading
    // puts the default back, rather than leaving the old value.
    designer.Settings().LanguageCode = "srb_cyr";
    designer.LoadSettings();
    EXPECT_EQ(designer.Settings().LanguageCode, test.Code);
  }
}

TEST(SettingsFile, SaveWritesTheCodeKeepingOtherLines) {
  TShellSandbox sandbox;
  NoForm form;
  TqvPdfFormDesigner designer(&form);
  std::string file = designer.Settings().SettingsFileName();
  designer.Settings().LanguageCode = "srb_lat";
  designer.SaveSettings();
  // With no file before, saving makes the data folder, which a new sandbox lacks, and writes just
  // the section and the line.
  EXPECT_EQ(ReadFile(file), "[app]\nlanguage=srb_lat\n");
  sandbox.Write("config/Quillon Soft/qvpdf/data/settings.ini",
                "; mine\n[view]\nzoom=3\n[app]\nlanguage=eng\nother=1\n");
  designer.Settings().LanguageCode = "srb_cyr";
  designer.SaveSettings();
  // Only the value of the language line changes; the comment, the other section, the other key and
  // their order stay.
  EXPECT_EQ(ReadFile(file), "; mine\n[view]\nzoom=3\n[app]\nlanguage=srb_cyr\nother=1\n");
}

// Works on a list in a folder of its own, which exists only once an append or Write makes it. Pdf
// creates real files, because an append records only files that exist.
class RecentList : public ::testing::Test {
 protected:
  std::string List() const { return (sandbox.Root() / "lists" / "recent.ini").string(); }
  std::string Pdf(const std::string& relative) { return sandbox.Write(relative, "%PDF-1.4\n"); }
  TShellSandbox sandbox;
};

TEST_F(RecentList, NewestFirstWithMarkAndNoDuplicates) {
  std::string a = Pdf("docs/a.pdf"), b = Pdf("docs/b.pdf");
  TqvBaseSettings::AppendToFileList(List(), a);
  TqvBaseSettings::AppendToFileList(List(), b);
  TqvBaseSettings::AppendToFileList(List(), a);
  // After a, b and a again, a stands first and once: the append moves its old line instead of
  // adding a second.
  EXPECT_EQ(ReadFile(List()), ListText({a, b}));
}

// Braces in the name, a name that is only the extension, and a folder called exactly "tmp" or
// "temp" keep a file out. The folder's name is compared with regard to case and as a whole, so
// "Temp", "temporary" and a file called tmp.pdf are recorded.
TEST_F(RecentList, FilesThatAreNotRecorded) {
  struct TCase {
    const char* Relative;
    bool Recorded;
  } cases[] = {
      {"docs/{draft}.pdf", false}, {"tmp/a.pdf", false},   {"temp/a.pdf", false},
      {"Temp/a.pdf", true},        {"TMP/a.pdf", true},    {"docs/.pdf", false},
      {"temporary/a.pdf", true},   {"docs/tmp.pdf", true},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Relative);
    // Each row starts without a list, so a file found afterwards can only come from this append; a
    // skipped file must not even create an empty list.
    std::filesystem::remove(List());
    std::string file = Pdf(test.Relative);
    TqvBaseSettings::AppendToFileList(List(), file);
    if (test.Recorded) {
      EXPECT_EQ(ReadFile(List()), ListText({file}));
    } else {
      EXPECT_FALSE(std::filesystem::exists(List()));
    }
  }
}

TEST_F(RecentList, ADifferentLetterCaseMovesTheExistingLine) {
  std::string a = Pdf("docs/Report.pdf"), b = Pdf("docs/b.pdf");
  sandbox.Write("lists/recent.ini", ListText({b, (sandbox.Root() / "DOCS/REPORT.PDF").string()}));
  TqvBaseSettings::AppendToFileList(List(), a);
  // The line moves to the front in its old spelling; the spelling of the file just opened is not
  // taken over.
  EXPECT_EQ(ReadFile(List()), ListText({(sandbox.Root() / "DOCS/REPORT.PDF").string(), b}));
}

TEST_F(RecentList, FiftyLinesAtMost) {
  std::vector<std::string> files;
  for (int i = 0; i < 51; ++i) {
    files.push_back(Pdf("docs/f" + std::to_string(i) + ".pdf"));
    TqvBaseSettings::AppendToFileList(List(), files.back());
  }
  // Files f0 to f50 were appended, so the newest 50 run from f50 down to f1, and f0 has dropped
  // off the end.
  std::vector<std::string> expected(files.rbegin(), files.rbegin() + 50);
  EXPECT_EQ(ReadFile(List()), ListText(expected));
  // An overlong list written by someone else is cut on the next append.
  std::vector<std::string> many(60, files[0]);
  for (int i = 0; i < 60; ++i) many[i] = "/nowhere/x" + std::to_string(i) + ".pdf";
  sandbox.Write("lists/recent.ini", ListText(many));
  TqvBaseSettings::AppendToFileList(List(), files[3]);
  // The new file takes one of the 50 places, leaving 49 for x0 to x48; x49 to x59 go. The x files
  // do not exist, yet their lines stay: an append does not check the other entries.
  std::vector<std::string> cut = {files[3]};
  cut.insert(cut.end(), many.begin(), many.begin() + 49);
  EXPECT_EQ(ReadFile(List()), ListText(cut));
}

TEST_F(RecentList, FilesThatNoLongerExist) {
  std::string a = Pdf("docs/a.pdf");
  std::string gone = (sandbox.Root() / "docs/gone.pdf").string();
  sandbox.Write("lists/recent.ini", ListText({a}));
  TqvBaseSettings::AppendToFileList(List(), gone);
  // Appending a missing file that is not in the list changes nothing.
  EXPECT_EQ(ReadFile(List()), ListText({a}));
  std::filesystem::remove(a);
  TqvBaseSettings::AppendToFileList(List(), a);
  // If the missing file is listed, the append takes its line out, here leaving the mark alone.
  EXPECT_EQ(ReadFile(List()), ListText({}));
}

TEST_F(RecentList, AnUnreadableListIsLeftAlone) {
  std::string a = Pdf("docs/a.pdf");
  // The length is given because the bytes include a zero, at which a plain literal would end. They
  // are not UTF-8, and the append must keep them rather than start a new list over them.
  std::string binary = std::string("\xFF\xFE\x00\x01", 4);
  sandbox.Write("lists/recent.ini", binary);
  TqvBaseSettings::AppendToFileList(List(), a);
  EXPECT_EQ(ReadFile(List()), binary);
}

TEST_F(RecentList, GalleryItemsInFileOrder) {
  NoForm form;
  TqvPdfFormDesigner designer(&form);
  std::string a = Pdf("docs/a.pdf"), b = Pdf("other/b.pdf");
  designer.AppendToRecentFiles(b);
  designer.AppendToRecentFiles(a);
  // Read without a flush: the gallery must show both appends whether or not they have reached the
  // disk. The newest comes first, with the file name as caption and the full path as description.
  std::vector<TqvFileListItem> items = designer.Settings().LoadRecentFilesToGallery();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].Caption, "a.pdf");
  EXPECT_EQ(items[0].Description, a);
  EXPECT_FALSE(items[0].Pinned);
  EXPECT_EQ(items[1].Description, b);
  EXPECT_TRUE(designer.Settings().LoadPinnedFilesToGallery().empty());
}

// The list's write waits for the disk's sync, which the window's thread must
// not: it is written on the writer's thread, reads meanwhile see the newest
// list, and a failure is told to the writer's handler, not raised here.
TEST_F(RecentList, IsWrittenOffTheCallersThreadAndReadAsItWillBe) {
  NoForm form;
  TqvPdfFormDesigner designer(&form);
  TqvPdfFormDesignerSettings& settings = designer.Settings();
  std::string a = Pdf("docs/a.pdf"), b = Pdf("docs/b.pdf"), c = Pdf("docs/c.pdf");
  // The second a moves to the front, giving a, c, b.
  for (const std::string& file : {a, b, c, a}) designer.AppendToRecentFiles(file);
  std::vector<TqvFileListItem> items = settings.LoadRecentFilesToGallery();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].Description, a);
  EXPECT_EQ(items[1].Description, c);
  EXPECT_EQ(items[2].Description, b);
  // Waits for the queued write; before that the file may still be old or absent.
  settings.ListWriter().Flush();
  EXPECT_EQ(ReadFile(settings.RecentFileName()), ListText({a, c, b}));

  // A data folder that cannot be made: a file stands in its place.
  std::filesystem::remove_all(sandbox.DataFolder());
  sandbox.Write("config/Quillon Soft/qvpdf/data", "not a folder");
  std::mutex mutex;
  std::vector<std::string> messages;
  std::thread::id caller = std::this_thread::get_id(), writer = caller;
  // The handler runs on the writer's thread, so the mutex guards what it shares with the test.
  settings.ListWriter().SetErrorHandler([&](const std::string& message) {
    std::lock_guard<std::mutex> lock(mutex);
    messages.push_back(message);
    writer = std::this_thread::get_id();
  });
  EXPECT_NO_THROW(designer.AppendToRecentFiles(b));
  // Must come before the lock below: the handler takes the same mutex, so flushing while holding
  // it would never end.
  settings.ListWriter().Flush();
  std::lock_guard<std::mutex> lock(mutex);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("Cannot create " + sandbox.DataFolder().string()), std::string::npos)
      << messages[0];
  EXPECT_NE(writer, caller);
}

TEST(FormDesigner, TitleAndCloseCheck) {
  TShellSandbox sandbox;
  NoForm form;
  TqvPdfFormDesigner designer(&form);
  designer.FormData().FormDefaultCaption = "QV PDF";
  std::string file = sandbox.Write("docs/report.pdf", "%PDF-1.4\n");
  designer.DoFileAfterLoad(file);
  EXPECT_EQ(form.FCaption, "QV PDF (report.pdf)");
  EXPECT_EQ(designer.FileName, file);
  designer.DoFileAfterLoad({});
  EXPECT_EQ(form.FCaption, "QV PDF");

  // Unmodified: no question.
  EXPECT_TRUE(designer.CheckDocumentClosing());
  EXPECT_EQ(form.Questions, 0);
  designer.Modified = true;
  int saves = 0;
  bool saved = false;
  // Reports through its result whether the save succeeded; both variables are captured by
  // reference, so each row below can set them anew.
  designer.FormData().FormProcedureSave = [&] {
    ++saves;
    return saved;
  };
  // Cancel keeps the document open and No closes it, both without saving. Yes saves once and
  // closes only if the save succeeded.
  struct TCase {
    IqvDesignerForm::TAnswer Answer;
    bool SaveResult;
    bool MayClose;
    int Saves;
  } cases[] = {
      {IqvDesignerForm::TAnswer::Cancel, false, false, 0},
      {IqvDesignerForm::TAnswer::No, false, true, 0},
      {IqvDesignerForm::TAnswer::Yes, false, false, 1},
      {IqvDesignerForm::TAnswer::Yes, true, true, 1},
  };
  for (const TCase& test : cases) {
    saves = 0;
    saved = test.SaveResult;
    form.Answer = test.Answer;
    EXPECT_EQ(designer.CheckDocumentClosing(), test.MayClose);
    EXPECT_EQ(saves, test.Saves);
  }
  // Read-only mode closes without asking, though the test never sets Modified back.
  designer.ReadOnlyMode = true;
  form.Questions = 0;
  EXPECT_TRUE(designer.CheckDocumentClosing());
  EXPECT_EQ(form.Questions, 0);
}

}  // namespace
