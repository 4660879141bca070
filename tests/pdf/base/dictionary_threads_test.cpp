// A dictionary shared by threads: a field's widget is read by the render
// thread while the window's thread sets its value, state and appearance.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"

namespace {

// One thread replaces and removes entries (past the size at which the
// dictionary indexes its keys and back) while another looks them up and uses
// the values it was given after the lookup, as the drawing does with /AP.
TEST(DictionaryThreads, ValuesLookedUpStayWhileAnotherThreadReplacesThem) {
  RefPtr<TdxPDFDictionary> dictionary = MakeRef<TdxPDFDictionary>();
  dictionary->Add("T", MakeRef<TdxPDFString>("name"));
  dictionary->Add("V", MakeRef<TdxPDFString>("value 0"));
  std::atomic<bool> writing = true;
  std::thread writer([&] {
    for (int i = 1; i <= 3050; ++i) {
      dictionary->Add("V", MakeRef<TdxPDFString>("value " + std::to_string(i)));
      if (i % 2) {
        dictionary->Remove("AS");
      } else {
        dictionary->Add("AS", MakeRef<TdxPDFName>("On"));
      }
      if (i % 100 == 0)
        for (int k = 0; k < 20; ++k) dictionary->Add("K" + std::to_string(k), i);
      if (i % 100 == 50)
        for (int k = 0; k < 20; ++k) dictionary->Remove("K" + std::to_string(k));
    }
    writing = false;
  });
  int lookups = 0;
  do {
    auto* value = PDFCast<TdxPDFString>(dictionary->GetValue("V"));
    ASSERT_NE(value, nullptr);
    // Used after the lookup: the other thread may have replaced it by now.
    std::string text = value->Value();
    std::this_thread::yield();
    EXPECT_EQ(value->Value(), text);
    ASSERT_EQ(text.rfind("value ", 0), 0u) << text;
    EXPECT_EQ(dictionary->GetString("T"), "name");
    TdxPDFBase* state = nullptr;
    if (dictionary->TryGetObject("AS", state)) {
      EXPECT_NE(PDFCast<TdxPDFName>(state), nullptr);
    }
    for (const auto& [key, entry] : dictionary->Entries()) EXPECT_TRUE(entry) << key;
    ++lookups;
  } while (writing);
  writer.join();
  EXPECT_GT(lookups, 0);
  EXPECT_EQ(dictionary->GetString("V"), "value 3050");
  EXPECT_TRUE(dictionary->Contains("AS"));
  EXPECT_FALSE(dictionary->Contains("K0"));
  EXPECT_EQ(dictionary->Count(), 3);
}

}  // namespace
