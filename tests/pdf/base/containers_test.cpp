/*
 * Checks who owns an object, which of two entries wins and what a mismatched request gives in the
 * PDF containers: factory, object list, repository, reference tables, resource names and operand
 * stack. Each test builds its own containers and runs as one sequence, so later expectations rest
 * on what earlier calls left behind. Where lifetime matters, counted probes go in and the running
 * total of destroyed ones tells which call let go of them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "pdf/base/containers/command_operand_stack.h"
#include "pdf/base/containers/custom_repository.h"
#include "pdf/base/containers/named_object_dictionary.h"
#include "pdf/base/containers/object_list.h"
#include "pdf/base/containers/pdf_factory.h"
#include "pdf/base/containers/unique_references.h"
#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"

namespace {

// The destructor raises the caller's counter, so a test sees at which call the last reference
// goes. The counter must outlive the probe, which is why tests declare it before the container
// that holds the probe.
struct Probe : TdxPDFBase {
  explicit Probe(int* destroyed) : FDestroyed(destroyed) {}
  ~Probe() override { ++*FDestroyed; }
  int* FDestroyed;
};

TEST(Factory, FirstRegistrationWinsAndNamesAreCaseSensitive) {
  TdxPDFFactory<int> factory;
  factory.Register("A", 1);
  factory.Register("A", 2);
  int value = 0;
  ASSERT_TRUE(factory.TryGetClass("A", value));
  EXPECT_EQ(value, 1);
  EXPECT_FALSE(factory.IsRegistered("a"));
  // Unregistering frees the name, so the value refused above is accepted now.
  factory.UnregisterClass("A");
  factory.Register("A", 2);
  factory.TryGetClass("A", value);
  EXPECT_EQ(value, 2);
}

TEST(ObjectList, RemoveDestroysExtractHandsOver) {
  int destroyed = 0;
  TdxPDFObjectList<TdxPDFBase> list;
  // The list takes over these raw pointers: after Remove, a points to a destroyed object and must
  // not be used again.
  auto* a = new Probe(&destroyed);
  auto* b = new Probe(&destroyed);
  list.Add(a);
  list.Add(b);
  list.Remove(a);
  EXPECT_EQ(destroyed, 1);
  RefPtr<TdxPDFBase> extracted = list.Extract(b);
  // Still 1: the returned RefPtr holds the last reference to b, and clearing it below is what
  // destroys the probe.
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(list.Count(), 0);
  extracted = nullptr;
  EXPECT_EQ(destroyed, 2);
}

TEST(CustomRepository, AddReplaceAndLookups) {
  int destroyed = 0;
  auto repository = MakeRef<TdxPDFCustomRepository>();
  // Kept as a raw pointer for the identity check below; it dangles once the replacing Add has run.
  auto* first = new Probe(&destroyed);
  repository->Add(10, first, false);
  repository->Add(10, new Probe(&destroyed), false);  // refused: the new one goes
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(repository->GetObject(10), first);
  repository->Add(10, new Probe(&destroyed), true);  // replaces
  EXPECT_EQ(destroyed, 2);
  repository->Remove(10);
  EXPECT_EQ(destroyed, 3);
  // The highest number is remembered after its object is gone; the repository is empty at this
  // point.
  EXPECT_EQ(repository->MaxObjectNumber(), 10);

  auto dictionary = MakeRef<TdxPDFDictionary>();
  auto stream = MakeRef<TdxPDFStream>(TBytes{}, dictionary);
  repository->Add(1, stream.get(), false);
  repository->Add(2, dictionary.get(), false);
  repository->Add(3, new TdxPDFName("x"), false);
  // Stream and dictionary lead to each other: number 1 holds the stream and yields its dictionary,
  // number 2 holds the dictionary and yields the stream made with it.
  EXPECT_EQ(repository->GetDictionary(1), dictionary.get());
  EXPECT_EQ(repository->GetStream(2), stream.get());
  // GetStream tells a wrong type from a missing object: the name under 3 throws, the unused number
  // 4 gives null. GetArray below gives null for a wrong type instead.
  EXPECT_THROW(repository->GetStream(3), EInvalidCast);
  EXPECT_EQ(repository->GetStream(4), nullptr);
  EXPECT_EQ(repository->GetArray(1), nullptr);

  TdxPDFReference reference(3, 0);
  EXPECT_EQ(repository->ResolveReference(&reference), repository->GetObject(3));
  EXPECT_EQ(repository->ResolveReference(nullptr), nullptr);
}

// Rows stay data until asked for; numbers far past what the table holds do not grow it.
TEST(BaseReferences, RowsAndFarNumbers) {
  using TRow = TdxPDFCrossReferenceRow;
  // One below the largest int32_t. Storage indexed directly by number would need some two billion
  // entries to reach it, which the FlatCapacity check rules out.
  constexpr int32_t kFar = 2147483646;
  // Near, far and negative numbers, with free, in-file and object-stream rows among them; Made is
  // the object type GetItem must build from the row. The offset 1234567890123 does not fit in 32
  // bits, so a narrowed offset would show.
  struct {
    int32_t Number;
    TRow Row;
    TdxPDFBaseType Made;
  } cases[] = {
      {0, TRow::Free(65535, 0), otIndirectReference},
      {1, TRow::InFile(2, 1234567890123), otIndirectReference},
      {2, TRow::InObjectStream(9, 7), otStreamElement},
      {1000000, TRow::InFile(0, 77), otIndirectReference},
      {kFar, TRow::InObjectStream(kFar - 1, 3), otStreamElement},
      {-5, TRow::InFile(0, 5), otIndirectReference},
  };
  TdxPDFBaseReferences table;
  for (const auto& c : cases) EXPECT_TRUE(table.TryAddRow(c.Number, c.Row));
  // A number keeps its first row: the newest section is read first.
  EXPECT_FALSE(table.TryAddRow(1, TRow::InFile(0, 5)));
  // An object offered through TryAdd is refused just as a second row is, so the count stays at the
  // six cases.
  auto later = MakeRef<TdxPDFName>("later");
  EXPECT_FALSE(table.TryAdd(kFar, later.get()));
  EXPECT_EQ(table.Count(), 6);
  EXPECT_EQ(table.MaxKey(), kFar);
  EXPECT_LT(table.FlatCapacity(), 10000u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Number);
    TRow row{};
    // The row has to be read before GetItem, which uses it up.
    ASSERT_TRUE(table.TryGetRow(c.Number, row));
    EXPECT_EQ(row.Kind, c.Row.Kind);
    auto* made = dynamic_cast<TdxPDFReference*>(table.GetItem(c.Number));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ObjectType(), c.Made);
    // Made once: the next look-up gives the same object, and the row is gone.
    EXPECT_EQ(table.GetItem(c.Number), made);
    EXPECT_FALSE(table.TryGetRow(c.Number, row));
    // Rows in an object stream use the same two fields differently: Offset holds the stream's
    // number and Generation the index within it. InObjectStream(9, 7) under key 2 thus makes an
    // element with Number 9 and Index 7, while the other kinds take their number from the key.
    if (c.Made == otStreamElement) {
      EXPECT_EQ(made->Number(), c.Row.Offset);
      EXPECT_EQ(static_cast<TdxPDFStreamElement*>(made)->Index(), c.Row.Generation);
    } else {
      EXPECT_EQ(made->Number(), c.Number);
      EXPECT_EQ(made->Generation(), c.Row.Generation);
      EXPECT_EQ(made->Offset(), c.Row.Offset);
      EXPECT_EQ(made->IsFree(), c.Row.Kind == TRow::rkFree);
      EXPECT_EQ(made->IsSlot(), c.Row.Kind == TRow::rkInFile);
    }
  }
  // Sorted first, so the test does not depend on the order in which the table lists its keys.
  std::vector<int32_t> keys = table.Keys();
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<int32_t>{-5, 0, 1, 2, 1000000, kFar}));

  // A far number the table grows to reach moves into the flat part, found once.
  TdxPDFBaseReferences growing;
  ASSERT_TRUE(growing.TryAddRow(20000, TRow::InFile(0, 20000)));
  // The loop offers 20000 a second time, and that offer must be refused. A number held in both
  // parts of the table would give 30001 keys instead of 30000.
  for (int32_t number = 0; number < 30000; ++number)
    growing.TryAddRow(number, TRow::InFile(0, number));
  EXPECT_EQ(growing.Count(), 30000);
  EXPECT_EQ(growing.Keys().size(), 30000u);
  TRow row{};
  ASSERT_TRUE(growing.TryGetRow(20000, row));
  EXPECT_EQ(row.Offset, 20000);
  // One Remove has to be enough: a copy left in the other part would still be found by
  // ContainsKey.
  growing.Remove(20000);
  EXPECT_FALSE(growing.ContainsKey(20000));
  EXPECT_EQ(growing.Count(), 29999);

  // Rows a section claimed but did not hold leave no room behind, nor a reach.
  TdxPDFBaseReferences claimed;
  // Room for 200000 is asked for but only one row arrives. After Unreserve the table must judge
  // 390000 by what it holds, keep it out of the flat part and stay below a capacity of 10000.
  claimed.Reserve(200000);
  claimed.TryAddRow(0, TRow::InFile(0, 9));
  claimed.Unreserve();
  claimed.TryAddRow(390000, TRow::InFile(0, 9));
  EXPECT_LT(claimed.FlatCapacity(), 10000u);
  EXPECT_EQ(claimed.Count(), 2);
}

// Put and PutRow overwrite what a number holds, whereas TryAddRow keeps the first entry. Four
// probes are made in all, and the total of destroyed ones is followed step by step.
TEST(BaseReferences, ReplacingAndReleasing) {
  using TRow = TdxPDFCrossReferenceRow;
  int destroyed = 0;
  TdxPDFBaseReferences table;
  table.TryAddRow(3, TRow::InFile(0, 30));
  table.Put(3, new Probe(&destroyed));  // a row replaced by its object
  EXPECT_NE(dynamic_cast<Probe*>(table.GetItem(3)), nullptr);
  table.PutRow(3, TRow::Free(1, 0));  // the object replaced by a row: released
  EXPECT_EQ(destroyed, 1);
  // Number 3 went from row to object and back to row, and still counts as one entry.
  EXPECT_EQ(table.Count(), 1);
  table.Put(2000000000, new Probe(&destroyed));
  table.Put(2000000000, new Probe(&destroyed));
  // The second Put under the same far number released the probe of the first.
  EXPECT_EQ(destroyed, 2);
  table.Put(4, new Probe(&destroyed));
  table.TryAddRow(5, TRow::InFile(0, 50));
  // Every object is seen once before its release; rows never made are passed over.
  int prepared = 0;
  table.ReleaseEach([&](TdxPDFReferencedObject* object) {
    ++prepared;
    EXPECT_NE(dynamic_cast<Probe*>(object), nullptr);
  });
  // The probes under 2000000000 and 4. Numbers 3 and 5 hold rows at this point, so the callback is
  // not called for them.
  EXPECT_EQ(prepared, 2);
  EXPECT_EQ(destroyed, 4);
  EXPECT_EQ(table.Count(), 0);
  EXPECT_FALSE(table.ContainsKey(5));
  // Releasing empties the table but keeps the highest number it has seen.
  EXPECT_EQ(table.MaxKey(), 2000000000);
}

TEST(UniqueReferences, FirstKeyWinsAndContainsValueIsIdentity) {
  TdxPDFUniqueReferences references;
  auto a = MakeRef<TdxPDFDictionary>();
  auto b = MakeRef<TdxPDFDictionary>();
  a->SetNumber(5);
  references.Add("k", 5, a.get());
  references.Add("k", 7, b.get());
  TdxPDFBase* found = nullptr;
  // The second Add was refused as a whole: its name was taken, so its number 7 was not entered
  // either.
  EXPECT_FALSE(references.TryGetValue(7, found));
  EXPECT_TRUE(references.ContainsValue(a.get()));
  EXPECT_FALSE(references.ContainsValue(b.get()));  // same class, other object
  // A match on the number is enough, even though the name is unknown. After Remove("k") neither
  // the name nor the number 5 may match.
  EXPECT_TRUE(references.ContainsKey("none", 5));
  references.Remove("k");
  EXPECT_FALSE(references.ContainsKey("k", 5));
}

TEST(UniqueReferences, RemoveDropsTheNumberItWasRegisteredUnder) {
  TdxPDFUniqueReferences references;
  auto a = MakeRef<TdxPDFDictionary>();  // not numbered yet
  auto b = MakeRef<TdxPDFDictionary>();
  b->SetNumber(12);
  // The registered numbers differ from the objects' own: a has none yet, and b is numbered 12 but
  // stands under 20. Remove("a") must therefore go by the registration; going by a's own number
  // would leave 12 pointing to a.
  references.Add("a", 12, a.get());
  references.Add("b", 20, b.get());
  references.Remove("a");
  TdxPDFBase* found = nullptr;
  EXPECT_FALSE(references.TryGetValue(12, found));  // no entry outlives its object
  EXPECT_FALSE(references.ContainsKey("a", 12));
  EXPECT_TRUE(references.TryGetValue(20, found));  // another object's entry stays
  EXPECT_EQ(found, b.get());
}

TEST(NamedObjectDictionary, ResourceNameGeneration) {
  TdxPDFStringReferencedObjectDictionary resources;
  TdxPDFNamedObjectDictionary names("Font", "F");
  EXPECT_EQ(names.GetNewResourceName(resources), "F0");
  EXPECT_EQ(names.NextResourceNumber(), 1);

  TdxPDFNamedObjectDictionary taken("Font", "F");
  resources.Add("F0", MakeRef<TdxPDFInteger>(0));
  EXPECT_EQ(taken.GetNewResourceName(resources), "F1");
  // A name already in use moves the counter further: with F0 taken the result is F1 and the
  // counter stands at 3, while a free F0 left it at 1.
  EXPECT_EQ(taken.NextResourceNumber(), 3);
}

// Arrays of values pop as the objects the general reading makes of them, and
// the oldest go first when the stack is cut.
TEST(CommandOperandStack, ValueArrays) {
  // Builds strings, then an integer, then the real -0.5. The strings' bytes run together in Bytes
  // and each element keeps its start and length, so the element must be added before its text is
  // appended. "s1" and "(x)" give "s1(x)" with the pairs 0, 2 and 2, 3.
  auto valueArray = [](std::initializer_list<std::string> strings, int64_t integer) {
    TdxPDFValueArray array;
    for (const std::string& text : strings) {
      array.Elements.push_back({true, false, array.Bytes.size(), text.size()});
      array.Bytes += text;
    }
    array.Elements.push_back({false, false, 0, 0, integer});
    array.Elements.push_back({false, true, 0, 0, 0, -0.5});
    return array;
  };
  TdxPDFCommandOperandStack stack;
  for (int64_t i = 1; i <= 3; ++i) {
    TdxPDFValueArray array = valueArray({"s" + std::to_string(i), "(x)"}, i);
    // The push empties the array passed in, so each round builds a new one.
    stack.PushValueArray(array);
    EXPECT_TRUE(array.Elements.empty());
    stack.PushInteger(10 * i);
  }
  EXPECT_EQ(stack.TopValueArray(), nullptr);
  stack.KeepNewest(4);  // the second array, 20, the third, 30
  EXPECT_EQ(stack.Count(), 4);
  EXPECT_EQ(stack.PopAsInteger(), 30);
  ASSERT_NE(stack.TopValueArray(), nullptr);
  EXPECT_EQ(stack.TopValueArray()->Bytes, "s3(x)");
  stack.Pop();
  EXPECT_EQ(stack.PopAsInteger(), 20);
  RefPtr<TdxPDFArray> array = stack.PopAsArray();
  ASSERT_NE(array, nullptr);
  ASSERT_EQ(array->Count(), 4);
  const RefPtr<TdxPDFBase>* elements = array->ElementList().data();
  EXPECT_EQ(elements[0]->ObjectType(), otString);
  EXPECT_EQ(static_cast<TdxPDFString*>(elements[0].get())->Value(), "s2");
  EXPECT_EQ(static_cast<TdxPDFString*>(elements[1].get())->Value(), "(x)");
  EXPECT_EQ(elements[2]->ObjectType(), otInteger);
  EXPECT_EQ(static_cast<TdxPDFInteger*>(elements[2].get())->Value(), 2);
  EXPECT_EQ(elements[3]->ObjectType(), otDouble);
  EXPECT_EQ(static_cast<TdxPDFNumericObject*>(elements[3].get())->AsDouble(), -0.5);
  EXPECT_EQ(stack.Count(), 0);

  // A slot given back serves the next array; Clear forgets them all.
  TdxPDFValueArray again = valueArray({"t"}, 7);
  stack.PushValueArray(again);
  stack.PushInteger(1);
  // The integer on top is no name and stays, which is why the Pop below is needed to reach the
  // array.
  EXPECT_EQ(stack.TryPopLastName(), "");
  stack.Pop();
  ASSERT_NE(stack.TopValueArray(), nullptr);
  EXPECT_EQ(stack.TopValueArray()->Bytes, "t");
  EXPECT_EQ(stack.PopAsString(), "");  // an array is no string
  stack.PushValueArray(again);
  stack.Clear();
  EXPECT_EQ(stack.TopValueArray(), nullptr);
  EXPECT_EQ(stack.PopAsObject(), nullptr);
}

TEST(CommandOperandStack, TypedPops) {
  int destroyed = 0;
  TdxPDFCommandOperandStack stack;
  EXPECT_EQ(stack.PopAsObject(), nullptr);
  EXPECT_EQ(stack.PopAsInteger(), 0);

  stack.Push(MakeRef<TdxPDFDouble>(1.5));
  // A typed pop takes the operand off even when the type does not fit, as the count below shows.
  // TryPopLastName is the exception: it removes nothing but a name.
  EXPECT_EQ(stack.PopAsInteger(), 0);  // a real is not an integer
  EXPECT_EQ(stack.Count(), 0);

  stack.Push(MakeRef<TdxPDFInteger>(4));
  EXPECT_EQ(stack.PopAsSingle(), 4.0f);

  stack.Push(MakeRef<TdxPDFInteger>(4));
  EXPECT_EQ(stack.TryPopLastName(), "");
  EXPECT_EQ(stack.Count(), 1);  // stays on the stack
  stack.Clear();

  stack.Push(MakeRef<TdxPDFName>("F1"));
  EXPECT_EQ(stack.TryPopLastName(), "F1");
  stack.Push(MakeRef<TdxPDFString>("ab"));
  EXPECT_EQ(stack.PopAsBytes(), (TBytes{'a', 'b'}));

  stack.Push(new Probe(&destroyed));
  // The mismatched pop still drops the stack's reference, which was the last one.
  EXPECT_EQ(stack.PopAsArray(), nullptr);
  EXPECT_EQ(destroyed, 1);

  // Numbers kept as values pop as their objects would.
  stack.PushInteger(7);
  stack.PushReal(2.5);
  stack.PushInteger(-3);
  // The -3 on top stays here and is taken off by PopAsString, which returns an empty string.
  // PopAsInteger then meets 2.5, and PopAsObject reaches the 7.
  EXPECT_EQ(stack.TryPopLastName(), "");
  EXPECT_EQ(stack.PopAsString(), "");
  EXPECT_EQ(stack.PopAsInteger(), 0);  // 2.5: a real is not an integer
  RefPtr<TdxPDFBase> seven = stack.PopAsObject();
  ASSERT_NE(PDFCast<TdxPDFInteger>(seven.get()), nullptr);
  EXPECT_EQ(PDFCast<TdxPDFInteger>(seven.get())->Value(), 7);
  stack.PushReal(-0.25);
  RefPtr<TdxPDFBase> real = stack.PopAsObject();
  ASSERT_NE(PDFCast<TdxPDFDouble>(real.get()), nullptr);
  EXPECT_EQ(PDFCast<TdxPDFDouble>(real.get())->Value(), -0.25);
  stack.PushInteger(9);
  EXPECT_EQ(stack.PopAsSingle(), 9.0f);
  stack.Push(nullptr);  // a null operand stays null, not a number
  EXPECT_EQ(stack.PopAsObject(), nullptr);
  EXPECT_EQ(stack.Count(), 0);
}

}  // namespace
