/*
 * Exercises the registry that maps type names to model classes, and the shared behaviour of model
 * objects: construction, reading, change notification, parent links and reference lookup. Changes
 * climb from an object through its parents, and a lock on the way stops them, so the tests compare
 * what arrives at a recording repository or a recording root. The helper classes provide a name
 * clash, a property that notifies, and an end point for a chain without repository. The registry
 * is shared beyond a single test, so entries added here are taken out again.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/object_factory.h"
#include "tests/pdf/document/model/model_test_support.h"

namespace {

class TTestPage : public TdxPDFObject {
 public:
  static constexpr std::string_view ClassTypeName = "Page";
  using TdxPDFObject::TdxPDFObject;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
};

// Inherits ClassTypeName, so it also registers as "Page" and competes with TTestPage for that
// name.
class TOtherPage : public TTestPage {
 public:
  using TTestPage::TTestPage;
};

// A model object with one property that reports a data change when it changes.
class TValueObject : public TdxPDFObject {
 public:
  using TdxPDFObject::SetParent;
  using TdxPDFObject::TdxPDFObject;

  int Value() const { return FValue; }
  // An equal value returns early and raises nothing, so a test has to pass a different number to
  // see a change. A newly created object already holds 7 from Initialize, not 0.
  void SetValue(int value) {
    if (value == FValue) return;
    FValue = value;
    NotifyDataChanged();
  }
  bool SubObjectsBeforeInitialize() const { return FSubObjectsBeforeInitialize; }

 protected:
  void CreateSubObjects() override { FHasSubObjects = true; }
  // Keeps a snapshot of whether CreateSubObjects ran first, then moves the value from 0 to 7
  // through the notifying setter. Construction therefore attempts a notification, which the tests
  // expect to stay silent.
  void Initialize() override {
    FSubObjectsBeforeInitialize = FHasSubObjects;
    SetValue(7);
  }
  // Uses the notifying setter on purpose: a silent read then proves that Read holds notifications
  // back, not that none was attempted.
  void DoRead(TdxPDFDictionary* dictionary) override {
    SetValue(TdxPDFUtils::ConvertToInt(dictionary->GetObject("V"), 0));
  }

 private:
  int FValue = 0;
  bool FHasSubObjects = false;
  bool FSubObjectsBeforeInitialize = false;
};

// The end of a chain without repository: keeps what arrives.
class TRecordingRoot : public TdxPDFObject {
 public:
  using TdxPDFObject::TdxPDFObject;
  // Records before handing the change to the base class. While this object is locked nothing is
  // recorded, so FChanges holds only what would really be reported.
  void Changed(TdxPDFDocumentChanges changes) override {
    if (!IsChangeNotificationLocked()) FChanges.push_back(changes);
    TdxPDFObject::Changed(changes);
  }
  std::vector<TdxPDFDocumentChanges> FChanges;
};

const TdxPDFDocumentChanges kDataChange{dcModified, dcData};
const TdxPDFDocumentChanges kLayoutChange{dcModified, dcLayout};

TEST(ObjectClassRegistry, FirstRegistrationOfANameWins) {
  const TdxPDFObjectClass* first = PDFObjectClassOf<TTestPage>();
  const TdxPDFObjectClass* second = PDFObjectClassOf<TOtherPage>();
  ASSERT_NE(first, second);
  // The real page class takes "Page" once it is registered; the rule holds either way.
  const TdxPDFObjectClass* before = GetPDFObjectClass("Page");
  // If "Page" was taken before this test, both registrations below are ignored and the earlier
  // class must stay. Otherwise the first of the two wins.
  const TdxPDFObjectClass* expected = before ? before : first;

  RegisterPDFObjectClass<TTestPage>();
  RegisterPDFObjectClass<TOtherPage>();
  EXPECT_EQ(GetPDFObjectClass("Page"), expected);
  // A class whose registration was ignored takes nothing away when it goes.
  UnregisterPDFObjectClass(second);
  EXPECT_EQ(GetPDFObjectClass("Page"), expected);

  if (!before) {
    RefPtr<TdxPDFObject> parent = TdxPDFObject::Create<TdxPDFObject>(nullptr);
    RefPtr<TdxPDFObject> page = GetPDFObjectClass("Page")->Create(parent.get());
    ASSERT_TRUE(page);
    EXPECT_NE(dynamic_cast<TTestPage*>(page.get()), nullptr);
    // TOtherPage derives from TTestPage, so the previous cast would succeed for either class. Only
    // this one shows that the losing class was not created.
    EXPECT_EQ(dynamic_cast<TOtherPage*>(page.get()), nullptr);
    EXPECT_EQ(page->GetTypeName(), "Page");
    EXPECT_EQ(page->Parent(), parent.get());
    // Reached only when this test filled the entry itself. Removing it leaves the name free, as it
    // was found.
    UnregisterPDFObjectClass(first);
    EXPECT_EQ(GetPDFObjectClass("Page"), nullptr);
  }
}

TEST(ObjectClassRegistry, NamesAreLookedUpExactly) {
  const TdxPDFObjectClass* cls = PDFObjectClassOf<TTestPage>();
  RegisterPDFObjectClassByName("QvTestShortName", cls);

  const TdxPDFObjectClass* found = nullptr;
  EXPECT_TRUE(TryGetPDFObjectClass("QvTestShortName", found));
  EXPECT_EQ(found, cls);
  // Lookup is case-sensitive, and a miss resets the output to null instead of leaving the class
  // from the successful call above.
  EXPECT_FALSE(TryGetPDFObjectClass("qvtestshortname", found));
  EXPECT_EQ(found, nullptr);

  // Both a PDF name and a PDF string are accepted as type value. A name one letter short, a number
  // and an absent key all count as not registered.
  struct Case {
    RefPtr<TdxPDFBase> value;
    bool registered;
  } cases[] = {{MakeRef<TdxPDFName>("QvTestShortName"), true},
               {MakeRef<TdxPDFString>("QvTestShortName"), true},
               {MakeRef<TdxPDFName>("QvTestShortNam"), false},
               {MakeRef<TdxPDFInteger>(1), false},
               {nullptr, false}};
  for (const auto& c : cases) {
    auto dictionary = MakeRef<TdxPDFDictionary>();
    if (c.value) dictionary->Add("S", c.value);
    EXPECT_EQ(IsRegisteredPDFObjectType(dictionary.get(), "S"), c.registered);
  }
  EXPECT_FALSE(IsRegisteredPDFObjectType(nullptr, "S"));

  UnregisterPDFObjectClassByName("QvTestShortName");
  EXPECT_EQ(GetPDFObjectClass("QvTestShortName"), nullptr);
}

TEST(ModelObject, DefaultsAndReadingRaiseNoChanges) {
  auto repository = MakeRef<TRecordingRepository>();
  RefPtr<TValueObject> object = TdxPDFObject::CreateEx<TValueObject>(repository.get());
  // CreateEx takes a repository and hangs the object under that repository's root object, whereas
  // Create takes the parent directly.
  EXPECT_EQ(object->Parent(), repository->Parent());
  EXPECT_EQ(object->GetRepository(), repository.get());
  EXPECT_TRUE(object->SubObjectsBeforeInitialize());
  EXPECT_EQ(object->Value(), 7);
  // An object that was never read has no valid object number; reading below takes it over from the
  // dictionary, here 12.
  EXPECT_FALSE(TdxPDFUtils::IsIntegerValid(object->Number()));
  EXPECT_TRUE(repository->FChanges.empty());

  auto dictionary = MakeRef<TdxPDFDictionary>();
  dictionary->SetNumber(12);
  dictionary->Add("V", MakeRef<TdxPDFInteger>(3));
  object->Read(dictionary.get());
  // Reading from null is a no-op: the value stays 3 and the number stays 12.
  object->Read(nullptr);
  EXPECT_EQ(object->Value(), 3);
  EXPECT_EQ(object->Number(), 12);
  EXPECT_TRUE(repository->FChanges.empty());

  // The same kind of change after construction reaches the repository as one set.
  object->SetValue(8);
  ASSERT_EQ(repository->FChanges.size(), 1u);
  EXPECT_EQ(repository->FChanges[0], kDataChange);
}

TEST(ModelObject, ChangesTravelUpToTheRepositoryUnlessLocked) {
  auto repository = MakeRef<TRecordingRepository>();
  RefPtr<TValueObject> parent = TdxPDFObject::CreateEx<TValueObject>(repository.get());
  RefPtr<TValueObject> child = TdxPDFObject::Create<TValueObject>(parent.get());
  EXPECT_TRUE(repository->FChanges.empty());

  child->NotifyInteractiveLayerChanged();
  parent->LockChangeNotifications();
  // The value moves from 7 to 1, but the child's change has to pass the locked parent and is
  // dropped there, so the count stays at 1.
  child->SetValue(1);
  EXPECT_EQ(repository->FChanges.size(), 1u);
  // The dropped data change is not replayed. Unlocking reports a single layout change in its
  // place.
  parent->UnlockChangeNotificationsAndNotify();
  ASSERT_EQ(repository->FChanges.size(), 2u);
  EXPECT_EQ(repository->FChanges[0], (TdxPDFDocumentChanges{dcModified, dcInteractiveLayer}));
  EXPECT_EQ(repository->FChanges[1], kLayoutChange);

  // An unbalanced unlock does not leave the object locked for good.
  child->UnlockChangeNotifications();
  child->SetValue(2);
  EXPECT_EQ(repository->FChanges.size(), 3u);

  // Batch updates go through the repository, which runs them inside one document update.
  child->BatchUpdate([&] { child->SetValue(3); });
  EXPECT_EQ(repository->FBatchCount, 1);
  EXPECT_EQ(child->Value(), 3);
}

TEST(ModelObject, ChainEndingInNilReportsNothing) {
  auto repository = MakeRef<TRecordingRepository>();
  RefPtr<TValueObject> root = TdxPDFObject::Create<TValueObject>(nullptr);
  RefPtr<TValueObject> child = TdxPDFObject::Create<TValueObject>(root.get());
  // The repository is found through the parent chain, so a root without parent leaves its
  // descendants without one too.
  EXPECT_EQ(child->GetRepository(), nullptr);
  child->SetValue(1);
  child->NotifyLayoutChanged();
  // The procedure is still run when there is neither a repository nor a listener; the separate
  // repository above only proves that nothing leaks to it.
  child->BatchUpdate([&] { child->SetValue(2); });
  EXPECT_EQ(repository->FBatchCount, 0);
  EXPECT_TRUE(repository->FChanges.empty());
  EXPECT_EQ(TdxPDFObject::CreateEx<TValueObject>(nullptr)->Parent(), nullptr);
}

TEST(ModelObject, BatchUpdateWithoutRepositoryGivesOneLayoutChange) {
  RefPtr<TRecordingRoot> root = TdxPDFObject::Create<TRecordingRoot>(nullptr);
  RefPtr<TValueObject> child = TdxPDFObject::Create<TValueObject>(root.get());
  // Without a repository the object handles the batch itself: the two data changes from 7 to 1 and
  // from 1 to 2 are held back, and one layout change follows at the end.
  child->BatchUpdate([&] {
    child->SetValue(1);
    child->SetValue(2);
  });
  ASSERT_EQ(root->FChanges.size(), 1u);
  EXPECT_EQ(root->FChanges[0], kLayoutChange);
}

TEST(ModelObject, NotificationsComeBackAfterAFailedProcedure) {
  auto repository = MakeRef<TRecordingRepository>();
  RefPtr<TValueObject> object = TdxPDFObject::CreateEx<TValueObject>(repository.get());
  // The exception must pass through to the caller, and the lock must still be released on the way
  // out. Otherwise the object would stay silent from then on.
  EXPECT_THROW(object->RunWithoutNotifications([&] {
    object->SetValue(1);
    throw std::runtime_error("failed");
  }),
               std::runtime_error);
  EXPECT_TRUE(repository->FChanges.empty());
  EXPECT_FALSE(object->IsChangeNotificationLocked());
  object->SetValue(2);
  EXPECT_EQ(repository->FChanges.size(), 1u);
}

TEST(ModelObject, ParentChainsCannotLoop) {
  RefPtr<TValueObject> root = TdxPDFObject::Create<TValueObject>(nullptr);
  RefPtr<TValueObject> child = TdxPDFObject::Create<TValueObject>(root.get());
  RefPtr<TValueObject> grandchild = TdxPDFObject::Create<TValueObject>(child.get());
  // SetParent refuses the object itself and any of its descendants, returns false and leaves the
  // old parent in place. A loop would keep notifications climbing forever.
  EXPECT_FALSE(root->SetParent(root.get()));
  EXPECT_FALSE(root->SetParent(grandchild.get()));
  EXPECT_EQ(root->Parent(), nullptr);
  RefPtr<TValueObject> other = TdxPDFObject::Create<TValueObject>(nullptr);
  EXPECT_TRUE(grandchild->SetParent(other.get()));
  // The same call that failed before now succeeds, because grandchild has moved under other and is
  // no longer below root. The chain is now child, root, grandchild, other.
  EXPECT_TRUE(root->SetParent(grandchild.get()));
  grandchild->SetValue(1);  // reaches no repository, and ends
}

TEST(ModelObject, ReferencedObjectsComeFromTheRepository) {
  auto repository = MakeRef<TRecordingRepository>();
  RefPtr<TValueObject> object = TdxPDFObject::CreateEx<TValueObject>(repository.get());
  auto target = MakeRef<TdxPDFDictionary>();
  repository->Add(5, target.get(), false);

  auto dictionary = MakeRef<TdxPDFDictionary>();
  dictionary->Add("Ref", MakeRef<TdxPDFReference>(5, 0));
  // Nothing is stored under number 6, so this reference is well formed but cannot be resolved.
  dictionary->Add("Missing", MakeRef<TdxPDFReference>(6, 0));
  dictionary->Add("Direct", MakeRef<TdxPDFInteger>(4));

  TdxPDFBase* found = nullptr;
  EXPECT_TRUE(object->TryGetReferencedObject("Ref", dictionary.get(), found));
  EXPECT_EQ(found, target.get());
  // A direct value needs no repository lookup and is handed out as the dictionary's own object.
  EXPECT_TRUE(object->TryGetReferencedObject("Direct", dictionary.get(), found));
  EXPECT_EQ(found, dictionary->GetValue("Direct"));
  // An unresolved reference returns false and also clears the output, which still held the direct
  // value from the call before.
  EXPECT_FALSE(object->TryGetReferencedObject("Missing", dictionary.get(), found));
  EXPECT_EQ(found, nullptr);
  EXPECT_FALSE(object->TryGetReferencedObject("Absent", dictionary.get(), found));
  EXPECT_FALSE(object->TryGetReferencedObject("Ref", nullptr, found));
}

TEST(ModelObject, WriteNotSupportedNamesTheClass) {
  RefPtr<TValueObject> object = TdxPDFObject::Create<TValueObject>(nullptr);
  try {
    object->RaiseWriteNotSupported();
    // Reached only if nothing was thrown; it fails the test instead of letting it pass unnoticed.
    FAIL();
  } catch (const EdxPDFException& e) {
    // The message starts with the name of the concrete class, without the unnamed namespace around
    // it.
    EXPECT_STREQ(e.what(), "TValueObject.Write is not supported. Use overload method instead");
  }
}

TEST(ModelObject, RepositoryRootOutlivingItsRepositoryAnswersNone) {
  auto repository = MakeRef<TRecordingRepository>();
  RefPtr<TdxPDFObject> root(repository->Parent());
  EXPECT_EQ(root->GetRepository(), repository.get());
  // Drops the repository while the root is still held here. The root must then answer null and not
  // keep a pointer to the destroyed repository.
  repository = nullptr;
  EXPECT_EQ(root->GetRepository(), nullptr);
}

}  // namespace
