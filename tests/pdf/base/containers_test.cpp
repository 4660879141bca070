#include <gtest/gtest.h>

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
  factory.UnregisterClass("A");
  factory.Register("A", 2);
  factory.TryGetClass("A", value);
  EXPECT_EQ(value, 2);
}

TEST(ObjectList, RemoveDestroysExtractHandsOver) {
  int destroyed = 0;
  TdxPDFObjectList<TdxPDFBase> list;
  auto* a = new Probe(&destroyed);
  auto* b = new Probe(&destroyed);
  list.Add(a);
  list.Add(b);
  list.Remove(a);
  EXPECT_EQ(destroyed, 1);
  RefPtr<TdxPDFBase> extracted = list.Extract(b);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(list.Count(), 0);
  extracted = nullptr;
  EXPECT_EQ(destroyed, 2);
}

TEST(CustomRepository, AddReplaceAndLookups) {
  int destroyed = 0;
  auto repository = MakeRef<TdxPDFCustomRepository>();
  auto* first = new Probe(&destroyed);
  repository->Add(10, first, false);
  repository->Add(10, new Probe(&destroyed), false);  // refused: the new one goes
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(repository->GetObject(10), first);
  repository->Add(10, new Probe(&destroyed), true);  // replaces
  EXPECT_EQ(destroyed, 2);
  repository->Remove(10);
  EXPECT_EQ(destroyed, 3);
  EXPECT_EQ(repository->MaxObjectNumber(), 10);

  auto dictionary = MakeRef<TdxPDFDictionary>();
  auto stream = MakeRef<TdxPDFStream>(TBytes{}, dictionary);
  repository->Add(1, stream.get(), false);
  repository->Add(2, dictionary.get(), false);
  repository->Add(3, new TdxPDFName("x"), false);
  EXPECT_EQ(repository->GetDictionary(1), dictionary.get());
  EXPECT_EQ(repository->GetStream(2), stream.get());
  EXPECT_THROW(repository->GetStream(3), EInvalidCast);
  EXPECT_EQ(repository->GetStream(4), nullptr);
  EXPECT_EQ(repository->GetArray(1), nullptr);

  TdxPDFReference reference(3, 0);
  EXPECT_EQ(repository->ResolveReference(&reference), repository->GetObject(3));
  EXPECT_EQ(repository->ResolveReference(nullptr), nullptr);
}

TEST(UniqueReferences, FirstKeyWinsAndContainsValueIsIdentity) {
  TdxPDFUniqueReferences references;
  auto a = MakeRef<TdxPDFDictionary>();
  auto b = MakeRef<TdxPDFDictionary>();
  a->SetNumber(5);
  references.Add("k", 5, a.get());
  references.Add("k", 7, b.get());
  TdxPDFBase* found = nullptr;
  EXPECT_FALSE(references.TryGetValue(7, found));
  EXPECT_TRUE(references.ContainsValue(a.get()));
  EXPECT_FALSE(references.ContainsValue(b.get()));  // same class, other object
  EXPECT_TRUE(references.ContainsKey("none", 5));
  references.Remove("k");
  EXPECT_FALSE(references.ContainsKey("k", 5));
}

TEST(UniqueReferences, RemoveDropsTheNumberItWasRegisteredUnder) {
  TdxPDFUniqueReferences references;
  auto a = MakeRef<TdxPDFDictionary>();  // not numbered yet
  auto b = MakeRef<TdxPDFDictionary>();
  b->SetNumber(12);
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
  EXPECT_EQ(taken.NextResourceNumber(), 3);
}

TEST(CommandOperandStack, TypedPops) {
  int destroyed = 0;
  TdxPDFCommandOperandStack stack;
  EXPECT_EQ(stack.PopAsObject(), nullptr);
  EXPECT_EQ(stack.PopAsInteger(), 0);

  stack.Push(MakeRef<TdxPDFDouble>(1.5));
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
  EXPECT_EQ(stack.PopAsArray(), nullptr);
  EXPECT_EQ(destroyed, 1);

  // Numbers kept as values pop as their objects would.
  stack.PushInteger(7);
  stack.PushReal(2.5);
  stack.PushInteger(-3);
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
