/*
 * Pins down the PDF object model: reference counting, dictionaries, arrays, strings, streams and
 * the incremental token matcher. Lifetimes are observed from outside, either through ObjectProbe,
 * which counts destructor calls, or through GetReferenceCount on a value the test still holds. The
 * dictionary tests depend on call order, because a lookup that hands out a value changes what a
 * later Remove does with it.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "pdf/base/filters/custom_stream_filter.h"
#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_bytes.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/objects/token_description.h"

namespace {

// Counts destructions so tests can see when the last reference goes.
struct ObjectProbe : TdxPDFBase {
  // The counter is borrowed and must outlive the probe, since the destructor writes to it.
  explicit ObjectProbe(int* destroyed) : FDestroyed(destroyed) {}
  ~ObjectProbe() override { ++*FDestroyed; }
  int* FDestroyed;
};

TEST(ReferencedObject, ReleaseRules) {
  int destroyed = 0;
  // Raw pointers are used here because a RefPtr would add a reference of its own and hide the
  // count of 0.
  auto* a = new ObjectProbe(&destroyed);
  EXPECT_EQ(a->GetReferenceCount(), 0);
  a->Release();  // never referenced: one release destroys
  EXPECT_EQ(destroyed, 1);

  auto* b = new ObjectProbe(&destroyed);
  b->Reference();
  b->Release();  // a count of 1 is not decremented first
  EXPECT_EQ(destroyed, 2);

  auto* c = new ObjectProbe(&destroyed);
  c->Reference();
  c->Reference();
  c->Release();
  EXPECT_EQ(destroyed, 2);
  // The count may still be read because one reference remains; after the next Release the pointer
  // dangles.
  EXPECT_EQ(c->GetReferenceCount(), 1);
  c->Release();
  EXPECT_EQ(destroyed, 3);
}

TEST(ReferencedObject, SmartPointerAndReplace) {
  int destroyed = 0;
  RefPtr<TdxPDFBase> field(new ObjectProbe(&destroyed));
  TdxPDFBase* same = field.get();
  // Assigning the object already held reports no change and leaves the count at 1. Releasing the
  // old value before noticing this would destroy the object.
  EXPECT_FALSE(ReplaceReferencedObject(field, same));
  EXPECT_EQ(same->GetReferenceCount(), 1);
  EXPECT_TRUE(ReplaceReferencedObject(field, static_cast<TdxPDFBase*>(nullptr)));
  EXPECT_EQ(destroyed, 1);
  {
    RefPtr<TdxPDFBase> p(new ObjectProbe(&destroyed));
    // The copy shares the object, so leaving the block drops two references but adds just one
    // destruction to the earlier one.
    RefPtr<TdxPDFBase> q = p;
    EXPECT_EQ(p->GetReferenceCount(), 2);
  }
  EXPECT_EQ(destroyed, 2);
}

// A pointer to a base never turns into a pointer to a subclass without a checked cast.
static_assert(std::is_convertible_v<RefPtr<TdxPDFArray>, RefPtr<TdxPDFBase>>);
static_assert(!std::is_convertible_v<RefPtr<TdxPDFBase>, RefPtr<TdxPDFArray>>);
// is_constructible also catches explicit constructors, which is_convertible does not see.
static_assert(!std::is_constructible_v<RefPtr<TdxPDFArray>, RefPtr<TdxPDFBase>&&>);

TEST(PDFObjects, KindsAndEqualityByClass) {
  auto numeric = MakeRef<TdxPDFNumericObject>(2);
  auto real = MakeRef<TdxPDFDouble>(2);
  auto integer = MakeRef<TdxPDFInteger>(2);
  EXPECT_EQ(numeric->ObjectType(), otDouble);
  EXPECT_EQ(real->ObjectType(), otDouble);
  EXPECT_EQ(integer->ObjectType(), otInteger);
  // Equals compares classes, not kinds or values: these two share otDouble and the value 2 but
  // differ, while the integers 2 and 1 below are equal.
  EXPECT_FALSE(numeric->Equals(real.get()));
  EXPECT_FALSE(real->Equals(integer.get()));
  EXPECT_TRUE(integer->Equals(MakeRef<TdxPDFInteger>(1).get()));
  EXPECT_FALSE(integer->Equals(nullptr));
  EXPECT_EQ(MakeRef<TdxPDFName>("N")->ObjectType(), otName);
  EXPECT_EQ(MakeRef<TdxPDFBytes>()->ObjectType(), otNull);
  EXPECT_EQ(MakeRef<TdxPDFStreamElement>(5, 2)->ObjectType(), otStreamElement);
  EXPECT_EQ(MakeRef<TdxPDFNull>()->Number(), dxPDFUndefinedNumber);
  // 3000000000 does not fit in 32 signed bits, so this fails if the value is narrowed on the way.
  EXPECT_EQ(MakeRef<TdxPDFInteger>(int64_t{3000000000})->Value(), 3000000000);
}

TEST(PDFObjects, DictionaryAddStoresNullAndKeepsSameObject) {
  auto dictionary = MakeRef<TdxPDFDictionary>();
  dictionary->Add("A", nullptr);
  // A null pointer is stored as a null object, so a present key can be told from a missing one,
  // whose lookup returns nullptr.
  ASSERT_NE(dictionary->GetObject("A"), nullptr);
  EXPECT_EQ(dictionary->GetObject("A")->ObjectType(), otNull);

  auto value = MakeRef<TdxPDFInteger>(1);
  dictionary->Add("B", value);
  EXPECT_EQ(value->GetReferenceCount(), 2);
  dictionary->Add("B", value);
  // Adding the same object under its key again must neither take a second reference nor drop the
  // first.
  EXPECT_EQ(value->GetReferenceCount(), 2);
  EXPECT_FALSE(dictionary->Contains("b"));  // case-sensitive
  // Once the dictionary handed values out (the lookups of "A"), a removed
  // one stays until the dictionary goes: another thread may be using it.
  dictionary->Remove("B");
  EXPECT_FALSE(dictionary->Contains("B"));
  EXPECT_EQ(value->GetReferenceCount(), 2);
  dictionary.reset();
  EXPECT_EQ(value->GetReferenceCount(), 1);
  // One that never handed a value out (a dictionary being built) drops it at once.
  auto built = MakeRef<TdxPDFDictionary>();
  built->Add("B", value);
  // Replacing a value releases the old one just as Remove does.
  built->Add("B", MakeRef<TdxPDFInteger>(2));
  EXPECT_EQ(value->GetReferenceCount(), 1);
  built->Add("C", value);
  built->Remove("C");
  EXPECT_EQ(value->GetReferenceCount(), 1);
  // Clear (the document's close) drops the kept ones too.
  built->Add("C", value);
  // This lookup hands the value out, so the Remove that follows keeps its reference and the count
  // stays at 2 until Clear.
  EXPECT_NE(built->GetValue("C"), nullptr);
  built->Remove("C");
  EXPECT_EQ(value->GetReferenceCount(), 2);
  built->Clear();
  EXPECT_EQ(value->GetReferenceCount(), 1);
}

TEST(PDFObjects, DictionaryKeepsInsertionOrderAndFindsManyKeys) {
  auto dictionary = MakeRef<TdxPDFDictionary>();
  for (int i = 0; i < 200; ++i) dictionary->Add("K" + std::to_string(i), MakeRef<TdxPDFInteger>(i));
  for (int i = 0; i < 200; i += 7) {
    auto* v = PDFCast<TdxPDFInteger>(dictionary->GetObject("K" + std::to_string(i)));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Value(), i);
  }
  dictionary->Remove("K3");
  EXPECT_EQ(dictionary->Count(), 199);
  // Removing K3 moves the later entries down by one, so lookups such as K150 must follow their new
  // positions.
  EXPECT_EQ(dictionary->Entries()[3].first, "K4");
  EXPECT_NE(dictionary->GetObject("K150"), nullptr);
  EXPECT_EQ(dictionary->GetObject("K3"), nullptr);
  // Replacing keeps one entry in its place; every key stays found through
  // growth, removals and shrinking back below the indexed size.
  dictionary->Add("K150", MakeRef<TdxPDFInteger>(-1));
  EXPECT_EQ(dictionary->Count(), 199);
  EXPECT_EQ(dictionary->GetInteger("K150"), -1);
  for (int i = 200; i < 1000; ++i)
    dictionary->Add("K" + std::to_string(i), MakeRef<TdxPDFInteger>(i));
  for (int i = 0; i < 1000; i += 2) dictionary->Remove("K" + std::to_string(i));
  // A key added again after removal goes to the end, not to its old place, which the check of the
  // last entry relies on.
  dictionary->Add("K4", MakeRef<TdxPDFInteger>(4));
  for (int i = 0; i < 1000; ++i) {
    const bool present = (i % 2 == 1 && i != 3) || i == 4;
    EXPECT_EQ(dictionary->GetObject("K" + std::to_string(i)) != nullptr, present) << i;
  }
  EXPECT_EQ(dictionary->Entries().back().first, "K4");
  // The loop also meets K3, which is long gone: removing a missing key does nothing. What remains
  // is K991 to K999, five odd keys, plus K4.
  for (int i = 1; i < 990; i += 2) dictionary->Remove("K" + std::to_string(i));
  ASSERT_EQ(dictionary->Count(), 6);
  for (const char* key : {"K991", "K993", "K995", "K997", "K999", "K4"})
    EXPECT_NE(dictionary->GetObject(key), nullptr) << key;
}

TEST(PDFObjects, ArrayAccessors) {
  auto array = MakeRef<TdxPDFArray>();
  array->Add("a");
  array->Add(5);
  array->Add("b");
  // Numbers are skipped, and a string gets a line break unless it is the array's last element.
  // That is why the array further down, ending in 5, yields a trailing break.
  EXPECT_EQ(array->AsString(), "a\r\nb");
  array->Add(MakeRef<TdxPDFName>("n"));
  array->Add(2.5);
  TdxPDFString* s = nullptr;
  EXPECT_TRUE(array->TryGetString(3, s));  // a name counts as a string
  float f = -1;
  // A failed read leaves the output argument as it was, here -1.
  EXPECT_FALSE(array->TryGetSingle(0, f));
  EXPECT_EQ(f, -1);
  EXPECT_EQ(array->GetSingle(4), 2.5f);
  EXPECT_EQ(array->GetSingle(1), 5.0f);
  EXPECT_TRUE(array->IsString());
  EXPECT_THROW(array->GetElement(5), std::out_of_range);

  auto trailing = MakeRef<TdxPDFArray>();
  trailing->Add("a");
  trailing->Add("b");
  trailing->Add(5);
  EXPECT_EQ(trailing->AsString(), "a\r\nb\r\n");
}

TEST(PDFObjects, StringsKeepBytesAndDecodeText) {
  // The leading FE FF marks big-endian UTF-16, so 04 1F and 04 40 are two characters; Text returns
  // them as UTF-8.
  TdxPDFString utf16(std::string("\xFE\xFF\x04\x1F\x04\x40", 6));
  EXPECT_EQ(utf16.Text(), "\xD0\x9F\xD1\x80");  // "Пр"
  TdxPDFString pdfdoc(std::string("\x80\x93", 2));
  EXPECT_EQ(pdfdoc.Text(), "\xE2\x80\xA2\xEF\xAC\x81");  // bullet, fi
  // Decoding leaves the stored bytes untouched.
  EXPECT_EQ(pdfdoc.Value(), std::string("\x80\x93", 2));

  // Text that fits one byte per character is stored that way, é as E9; otherwise it becomes UTF-16
  // with the FE FF mark, as the Cyrillic letter below shows.
  auto latin = TdxPDFString::CreateFromText("caf\xC3\xA9");
  EXPECT_EQ(latin->Value(), "caf\xE9");
  EXPECT_EQ(latin->Text(), "caf\xC3\xA9");
  auto cyrillic = TdxPDFString::CreateFromText("\xD0\x9F");
  EXPECT_EQ(cyrillic->Value(), std::string("\xFE\xFF\x04\x1F", 4));
  EXPECT_EQ(cyrillic->Text(), "\xD0\x9F");
}

TEST(PDFObjects, StreamDataAndDictionaryLink) {
  auto dictionary = MakeRef<TdxPDFDictionary>();
  {
    auto stream = MakeRef<TdxPDFStream>(TBytes{1, 2, 3}, dictionary);
    EXPECT_EQ(dictionary->StreamRef(), stream.get());
    EXPECT_EQ(stream->UncompressData(TdxPDFStreamFilters(), true), (TBytes{1, 2, 3}));
  }
  // The dictionary's link back to its stream holds no reference, as a counted one would keep both
  // alive in a cycle. It has to be cleared when the stream goes, or it would dangle.
  EXPECT_EQ(dictionary->StreamRef(), nullptr);
  EXPECT_EQ(dictionary->GetReferenceCount(), 1);
}

TEST(PDFObjects, PlaceHolderAndReference) {
  TdxPDFPlaceHolder holder(10);
  EXPECT_EQ(holder.Size(), 10);
  EXPECT_FALSE(holder.IsValid());
  TdxPDFReference reference(12, 0);
  EXPECT_EQ(reference.Offset(), 0);
  EXPECT_FALSE(reference.IsFree());
}

TEST(TokenDescription, MismatchDoesNotRestartOnSameByte) {
  TdxPDFTokenDescription token("endobj");
  bool matched = false;
  // Compare keeps its progress between calls, and matched holds the answer for the last byte. The
  // second "e" breaks the match and is not retried as a first byte, so "ndobj" finds nothing to
  // continue.
  for (char c : std::string("eendobj")) matched = token.Compare(static_cast<uint8_t>(c));
  EXPECT_FALSE(matched);
  token.Reset();
  // Here the "x" fails before any progress is made, so the "e" after it starts a full match.
  for (char c : std::string("xendobj")) matched = token.Compare(static_cast<uint8_t>(c));
  EXPECT_TRUE(matched);
  EXPECT_TRUE(TdxPDFTokenDescription("%%EOF").IsStartWithComment());
}

}  // namespace
