// Actions: every kind by /S, /Next chains that loop or run deep, the URI
// check, named page actions, and what a save keeps of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/base/objects/pdf_string.h"
#include "pdf/document/model/action.h"
#include "pdf/document/model/catalog.h"
#include "pdf/document/objects/document_limits.h"
#include "tests/pdf/document/model/navigation_test_support.h"

namespace {

// Loads small in-memory documents whose catalog holds an /OpenAction, takes the action from the
// catalog and checks how it is read, run and written. Running goes through a controller that opens
// nothing and only logs a string for each call, so comparing the log checks both which calls were
// made and their order. ExecuteAction runs one action, while TdxPDFInteractiveOperation also runs
// the actions reached by /Next. The save tests either reload a whole document or compare the
// written syntax of actions built in code.
struct TController : IdxPDFInteractivityController {
  void GoToFirstPage() override { Log.push_back("first"); }
  void GoToLastPage() override { Log.push_back("last"); }
  void GoToNextPage() override { Log.push_back("next"); }
  void GoToPrevPage() override { Log.push_back("prev"); }
  void OpenUri(const std::string& uri) override { Log.push_back("open " + uri); }
  void ShowDocumentPosition(const TdxPDFTarget& target) override {
    // FPageIndex counts from zero, so a destination on the third page logs "show 2".
    Log.push_back("show " + std::to_string(target.FPageIndex));
  }
  std::vector<std::string> Log;
};

// The result is empty when the catalog has no usable open action, so a test that is not sure of
// its file has to check it before going through the pointer.
RefPtr<TdxPDFCustomAction> OpenAction(TdxPDFDocument& document) {
  return RefPtr<TdxPDFCustomAction>(document.Catalog()->GetOpenAction());
}

// Each dictionary holds /S and nothing else, so this also shows that an action with none of its
// kind's own entries, such as a URI action without /URI, is still created.
TEST(Action, EveryKindIsItsOwnClassAndUnknownKindsGiveNone) {
  const char* const kinds[] = {
      "GoTo",        "URI",    "GoToE",      "GoTo3DView", "Hide",      "ImportData",
      "JavaScript",  "Launch", "Named",      "GoToR",      "Rendition", "ResetForm",
      "SetOCGState", "Sound",  "SubmitForm", "Thread",     "Trans"};
  for (const char* kind : kinds) {
    auto document = LoadDocument(NavigationFile(std::string("/OpenAction << /S /") + kind + " >>"));
    TdxPDFCustomAction* action = document->Catalog()->GetOpenAction();
    // An ASSERT rather than an EXPECT, because the next line goes through the pointer.
    ASSERT_NE(action, nullptr) << kind;
    EXPECT_EQ(action->GetTypeName(), kind);
  }
  // An unknown /S gives a null action, not a generic one, so callers of GetOpenAction have to
  // expect null even where /OpenAction is present.
  auto document = LoadDocument(NavigationFile("/OpenAction << /S /Nonsense >>"));
  EXPECT_EQ(document->Catalog()->GetOpenAction(), nullptr);
}

TEST(Action, NextChainsEndOnLoopsAndKeepTheirOrder) {
  // 5 -> [6 7], 6 -> 5 (a loop), 7 -> 7 (itself), 8 is no action.
  auto document = LoadDocument(NavigationFile(
      "/OpenAction 5 0 R", {{5, "<< /S /Named /N /NextPage /Next [6 0 R 7 0 R 8 0 R] >>"},
                            {6, "<< /S /Named /N /PrevPage /Next 5 0 R >>"},
                            {7, "<< /S /Named /N /LastPage /Next 7 0 R >>"},
                            {8, "<< /Foo 1 >>"}}));
  // Object 8 has no /S, which is what makes it no action.
  RefPtr<TdxPDFCustomAction> action = OpenAction(*document);
  ASSERT_TRUE(action);
  ASSERT_EQ(action->GetNextActions().size(), 3u);
  // The unreadable entry keeps its slot as null, so the list stays as long as the /Next array and
  // code that walks it has to allow for null elements.
  EXPECT_EQ(action->GetNextActions()[2], nullptr);
  TController controller;
  TdxPDFInteractiveOperation::Create(action.get()).Execute(controller);
  // Depth first, each action once: 5 logs "next", then 6 logs "prev" and its link back to 5 is not
  // followed, then 7 logs "last" and its link to itself is dropped, and the null third entry adds
  // nothing.
  EXPECT_EQ(controller.Log, (std::vector<std::string>{"next", "prev", "last"}));
}

// The chain has no loop, so only the length limit can cut it short. The test needs a chain longer
// than MaxActionChain; if that limit is ever raised above 5000, the loop count here must grow with
// it.
TEST(Action, AChainOfThousandsStopsAtTheLimit) {
  std::map<int, std::string> objects;
  // Object 100 points to 101 and so on up to object 5099, whose /Next names 5100, a number this
  // map does not define.
  for (int i = 0; i < 5000; ++i)
    objects[100 + i] = "<< /S /Named /N /NextPage /Next " + std::to_string(101 + i) + " 0 R >>";
  auto document = LoadDocument(NavigationFile("/OpenAction 100 0 R", objects));
  // GetActionChain gives the actions reached through /Next as one flat list, and a chain that is
  // too long is cut to the limit instead of being refused as a whole.
  EXPECT_EQ(OpenAction(*document)->GetActionChain().size(),
            static_cast<size_t>(TdxPDFDocumentLimits::MaxActionChain));
}

TEST(Action, NamedActionsAreCaseSensitive) {
  // The first entry spells out the pair type so that the rest can be plain braces. An empty
  // expected string means that no controller call is made.
  for (auto [name, expected] : {std::pair<const char*, const char*>{"NextPage", "next"},
                                {"PrevPage", "prev"},
                                {"FirstPage", "first"},
                                {"LastPage", "last"},
                                {"nextpage", ""}}) {
    auto document =
        LoadDocument(NavigationFile(std::string("/OpenAction << /S /Named /N /") + name + " >>"));
    TController controller;
    // ExecuteAction calls the controller directly, without TdxPDFInteractiveOperation.
    OpenAction(*document)->ExecuteAction(controller);
    EXPECT_EQ(controller.Log.empty() ? "" : controller.Log[0], std::string(expected)) << name;
  }
}

// Checks the URI test on its own first, then its effect when a chain is run.
TEST(Action, OnlySafeURIsAreOpened) {
  struct TCase {
    const char* URI;
    bool Safe;
  };
  const TCase cases[] = {
      {"http://example.com/a?b#c", true},
      {"HTTPS://example.com", true},
      {"mailto:someone@example.com", true},
      {"ftp://example.com", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"http:/relative", false},
      {"http:///nohost", false},
      {"https://exa mple.com", false},
      {"https://example.com/\n--flag", false},
      {"/etc/passwd", false},
      {"-oProxyCommand=x", false},
      {"mailto:", false},
      {"", false},
  };
  for (const TCase& c : cases) EXPECT_EQ(TdxPDFURIAction::IsSafeURI(c.URI), c.Safe) << c.URI;
  // The first action is one that must be refused and its /Next is one that must be opened, so a
  // refusal is shown to skip only that action and not the rest of the chain.
  auto document =
      LoadDocument(NavigationFile("/OpenAction << /S /URI /URI (file:///etc/passwd) /Next << /S "
                                  "/URI /URI (https://a.example) >> >>"));
  TController controller;
  TdxPDFInteractiveOperation::Create(OpenAction(*document).get()).Execute(controller);
  EXPECT_EQ(controller.Log, (std::vector<std::string>{"open https://a.example"}));
  // The refusal happens when the action runs, not when it is read: URI() still gives the file's
  // own text.
  EXPECT_EQ(static_cast<TdxPDFURIAction*>(OpenAction(*document).get())->URI(),
            "file:///etc/passwd");
}

TEST(Action, GoToShowsItsDestinationAndRemoteGoToKeepsItsFile) {
  // Object 12 is the page at index 2, and /GoToR names its page by number because it lies in
  // another file.
  auto document =
      LoadDocument(NavigationFile("/OpenAction << /S /GoTo /D [12 0 R /Fit] /Next << /S /GoToR /F "
                                  "(other.pdf) /D [0 /Fit] >> >>"));
  TController controller;
  TdxPDFCustomAction* action = document->Catalog()->GetOpenAction();
  TdxPDFInteractiveOperation::Create(action).Execute(controller);
  // One entry only: the remote action that follows in the chain makes no controller call.
  EXPECT_EQ(controller.Log, (std::vector<std::string>{"show 2"}));
  auto* remote = dynamic_cast<TdxPDFRemoteGoToAction*>(action->GetNextActions()[0].get());
  ASSERT_NE(remote, nullptr);
  EXPECT_EQ(remote->FileName(), "other.pdf");
  // Another document's page index is not one of ours.
  EXPECT_EQ(remote->Destination()->GetPageIndex(), 0);
  // This document has a page 0 too, so a null here shows that the remote index was not looked up
  // among its own pages.
  EXPECT_EQ(remote->Destination()->Page(), nullptr);
}

TEST(Action, ASaveKeepsEntriesOfEveryKind) {
  // The parentheses are escaped in the PDF string, and /Next is a single reference instead of an
  // array.
  auto document = LoadDocument(
      NavigationFile("/OpenAction 5 0 R",
                     {{5, "<< /Type /Action /S /JavaScript /JS (app.alert\\(1\\)) /Next 6 0 R >>"},
                      {6, "<< /S /SubmitForm /F (http://x.example) /Flags 4 >>"}}));
  auto saved = SaveAndReload(*document);
  TdxPDFCustomAction* action = saved->Catalog()->GetOpenAction();
  ASSERT_NE(action, nullptr);
  // The value comes back without the backslashes, so the escapes were handled both in reading and
  // in saving.
  EXPECT_EQ(action->Dictionary()->GetString("JS"), "app.alert(1)");
  // A lone /Next reference is read as a list of one.
  ASSERT_EQ(action->GetNextActions().size(), 1u);
  TdxPDFCustomAction* submit = action->GetNextActions()[0].get();
  ASSERT_NE(submit, nullptr);
  EXPECT_EQ(submit->GetTypeName(), "SubmitForm");
  // Read straight from the dictionary, so the check does not depend on the class having an
  // accessor for /Flags.
  EXPECT_EQ(submit->Dictionary()->GetInteger("Flags"), 4);
}

// No file supplies these entries: CreateKind picks the class from the kind's name and the setters
// fill in the data, which the casts below rely on.
TEST(Action, ActionsMadeInCodeAreWrittenWithTheirData) {
  auto document = LoadDocument(NavigationFile(""));
  TdxPDFCatalog* catalog = document->Catalog();
  RefPtr<TdxPDFCustomAction> uri = TdxPDFCustomAction::CreateKind("URI", catalog);
  static_cast<TdxPDFURIAction*>(uri.get())->SetURI("https://example.com");
  RefPtr<TdxPDFCustomAction> named = TdxPDFCustomAction::CreateKind("Named", catalog);
  static_cast<TdxPDFNamedAction*>(named.get())->SetActionName("LastPage");
  uri->SetNextActions({named});
  // Both writes share one numbering context, and the "2 0 R" expected for /Next is a number given
  // out by it.
  TNumberingContext context;
  TdxPDFWriterHelper helper(&context, nullptr);
  // The whole text is compared, so key order and spacing count: the entries common to actions,
  // /Type, /S and /Next, come before the kind's own /URI.
  EXPECT_EQ(WrittenSyntax(uri->CreateWriterObject(helper).get()),
            "<</Type /Action /S /URI /Next 2 0 R /URI (https://example.com)>> ");
  // With no next actions set, /Next is left out and not written as an empty array.
  EXPECT_EQ(WrittenSyntax(named->CreateWriterObject(helper).get()),
            "<</Type /Action /S /Named /N /LastPage>> ");
}

}  // namespace
