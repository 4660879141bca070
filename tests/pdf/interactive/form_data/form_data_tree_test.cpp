/*
 * Checks the tree that form data is read into and saved from: finding or making nodes by dotted
 * name, replacing children, turning text into a list of values and back, and copying values
 * between trees. Results are mostly compared through Entries, which lists nodes breadth first, so
 * a deeper node comes after all those of the level above. The last two tests fill a tree exactly
 * to its depth and node limits and expect an abort exception for the next step.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/interactive/interactive_limits.h"
#include "tests/pdf/interactive/form_data/form_data_test_support.h"

namespace {

using FormDataTest::Entries;
using FormDataTest::TEntries;

TEST(FormDataTree, DottedNamesFindOrMakeTheNodesOnTheirWay) {
  TdxPDFFormData root;
  // One call makes both levels. The lookups that follow must return these same nodes, not new
  // ones.
  TdxPDFFormData* b = root.GetItem("a.b");
  TdxPDFFormData* a = root.GetItem("a");
  ASSERT_EQ(root.Count(), 1);
  EXPECT_EQ(a, root.Item(0));
  EXPECT_EQ(a->Name(), "a");
  ASSERT_EQ(a->Count(), 1);
  EXPECT_EQ(a->Item(0), b);
  EXPECT_EQ(b->Name(), "b");
  EXPECT_EQ(root.GetItem("a.b"), b);
  // The whole key is tried first at every step: a child named with a dot wins.
  std::unique_ptr<TdxPDFFormData> dotted = std::make_unique<TdxPDFFormData>();
  TdxPDFFormData* dottedNode = dotted.get();
  // SetItem takes its key whole, so this makes one child "c.d" and not c with a child d. The
  // lookup of "a.c.d" goes to a, then finds the rest, "c.d", as that child.
  a->SetItem("c.d", std::move(dotted));
  EXPECT_EQ(root.GetItem("a.c.d"), dottedNode);
  EXPECT_EQ(dottedNode->Name(), "c.d");
  EXPECT_EQ(Entries(root), (TEntries{{"a", {}}, {"a.b", {}}, {"a.c.d", {}}}));
}

TEST(FormDataTree, SetItemReplacesOrRemovesAChild) {
  TdxPDFFormData root;
  root.GetItem("x")->SetValue("1");
  root.GetItem("y")->SetValue("2");
  auto replacement = std::make_unique<TdxPDFFormData>();
  replacement->SetValue("3");
  // The replacement takes the old child's place in the order, so x still comes before y.
  root.SetItem("x", std::move(replacement));
  EXPECT_EQ(Entries(root), (TEntries{{"x", {"3"}}, {"y", {"2"}}}));
  root.SetItem("x", nullptr);
  EXPECT_EQ(Entries(root), (TEntries{{"y", {"2"}}}));
  // FindItem reports a missing child as null; GetItem would make it again.
  EXPECT_EQ(root.FindItem("x"), nullptr);
}

TEST(FormDataTree, ValueIsTheTrimmedListTextAndSettingItSplitsLines) {
  const struct {
    std::string Text;
    std::vector<std::string> Values;
    std::string Value;
  } cases[] = {
      {"", {}, ""},
      {"one", {"one"}, "one"},
      {"  padded\t", {"  padded\t"}, "padded"},
      {"a\r\nb", {"a", "b"}, "a\r\nb"},
      {"a\nb\rc", {"a", "b", "c"}, "a\r\nb\r\nc"},
      {"a\r\n", {"a"}, "a"},
      {"\r\nb", {"", "b"}, "b"},
  };
  // CR LF, CR and LF all split, and Value joins with CR LF before trimming. So "\r\nb" keeps an
  // empty first value in the list that the trimmed text no longer shows, while a break at the end
  // adds no value.
  for (const auto& c : cases) {
    TdxPDFFormData node;
    node.SetValue(c.Text);
    EXPECT_EQ(node.Values(), c.Values) << c.Text;
    EXPECT_EQ(node.Value(), c.Value) << c.Text;
  }
}

TEST(FormDataTree, AssignTakesValuesByNameAndSkipsWhatOneSideLacks) {
  TdxPDFFormData target;
  FormDataTest::Fill(target, {{"f.name", {"old"}}, {"f.kept", {"keep"}}, {"g", {"old g"}}});
  TdxPDFFormData source;
  FormDataTest::Fill(source, {{"f.name", {"new"}}, {"f.extra", {"x"}}, {"g", {"a", "b"}}});
  // f.name and g exist on both sides and take the new values, g with a longer list. f.extra is not
  // made in the target, and f.kept stays because the source lacks it.
  target.Assign(&source);
  EXPECT_EQ(Entries(target),
            (TEntries{{"f", {}}, {"g", {"a", "b"}}, {"f.name", {"new"}}, {"f.kept", {"keep"}}}));
  // Nodes of other names change nothing.
  target.GetItem("g")->Assign(source.GetItem("f"));
  EXPECT_EQ(target.GetItem("g")->Values(), (std::vector<std::string>{"a", "b"}));
  target.Assign(nullptr);
  // Reset empties the values but keeps the nodes.
  target.Reset();
  EXPECT_EQ(Entries(target), (TEntries{{"f", {}}, {"g", {}}, {"f.name", {}}, {"f.kept", {}}}));
}

TEST(FormDataTree, NamesDeeperThanTheLimitAbortInsteadOfNesting) {
  TdxPDFFormData root;
  std::string name = "a";
  // The name starts with one part, so counting from 1 makes it exactly MaxFormDataDepth parts
  // long, the deepest name allowed.
  for (int i = 1; i < TdxPDFInteractiveLimits::MaxFormDataDepth; ++i) name += ".a";
  EXPECT_NO_THROW(root.GetItem(name));
  EXPECT_THROW(root.GetItem(name + ".a"), EdxPDFAbortException);
  // Thousands of dots neither recurse nor nest.
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "b.";
  EXPECT_THROW(root.GetItem(deep), EdxPDFAbortException);
}

TEST(FormDataTree, TheNodesOneTreeMakesAreCounted) {
  TdxPDFFormData root;
  TdxPDFFormData* parent = root.GetItem("p");
  // p is the first node counted, so starting at 1 brings the total to exactly MaxFormDataNodes.
  // The root itself is not counted.
  for (int64_t i = 1; i < TdxPDFInteractiveLimits::MaxFormDataNodes; ++i)
    parent->GetItem(std::to_string(i));
  EXPECT_THROW(root.GetItem("one.more"), EdxPDFAbortException);
  // Finding what exists makes nothing.
  EXPECT_NO_THROW(root.GetItem("p.1"));
}

}  // namespace
