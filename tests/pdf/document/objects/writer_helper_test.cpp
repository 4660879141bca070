/*
 * Compares, byte for byte, what PDF dictionaries, arrays and model objects turn into when they are
 * written. A test builds a value through the fixture's helper, Written sends it to a writer over a
 * memory stream, and the text that comes back is compared with a literal. Values written by
 * reference are registered in the numbering context behind the helper, so several tests also look
 * into that context to see which object got which number. Small local classes supply predictable
 * encryption and model objects whose written form is known in advance.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include "pdf/base/geometry/pdf_color.h"
#include "pdf/base/objects/encryption_info.h"
#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/writer/pdf_writer.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"
#include "tests/pdf/document/model/model_test_support.h"

namespace {

// Writes the value as indirect object number 'number' (none for 0) and returns the bytes.
std::string Written(const TdxPDFBase& value, int32_t number = 0,
                    IdxPDFEncryptionInfo* encryption = nullptr) {
  // Hands the encryption info to the base writer during construction, so it is set before the
  // first byte goes out. A null info, the default of Written, leaves the data plain.
  class TEncryptingWriter : public TdxPDFWriter {
   public:
    TEncryptingWriter(TdxPDFMemoryStream* stream, IdxPDFEncryptionInfo* info)
        : TdxPDFWriter(stream, false) {
      SetEncryptionInfo(info);
    }
  };
  TdxPDFMemoryStream memory;
  TEncryptingWriter writer(&memory, encryption);
  // Number 0 skips the "obj" and "endobj" frame, so the expected text is the bare value.
  if (number) writer.BeginWriteObject(number);
  value.Write(writer);
  if (number) writer.EndWriteObject();
  return BytesToString(memory.Data());
}

// Changes the length, so that a /Length left at the plain length shows.
class TTestEncryption : public IdxPDFEncryptionInfo {
 public:
  TBytes Decrypt(const TBytes& data, int32_t, int32_t) override { return data; }
  // Inverts each byte and appends the low byte of the object number: "abc" (61 62 63) in object 4
  // becomes 9E 9D 9C 04. The last byte shows which number reached the encryption.
  TBytes Encrypt(const TBytes& data, int32_t number, int32_t) override {
    TBytes result;
    for (uint8_t b : data) result.push_back(static_cast<uint8_t>(b ^ 0xFF));
    result.push_back(static_cast<uint8_t>(number));
    return result;
  }
};

// A model object whose writer object is the value given.
class TFixedObject : public TdxPDFObject {
 public:
  TFixedObject(TdxPDFObject* parent, RefPtr<TdxPDFBase> value)
      : TdxPDFObject(parent), FValue(std::move(value)) {}
  // Gives out the same object on each call, not a copy, so a test can compare pointers to see what
  // a registered number will write.
  RefPtr<TdxPDFBase> CreateWriterObject(TdxPDFWriterHelper&) override { return FValue; }

 private:
  RefPtr<TdxPDFBase> FValue;
};

class TTypedObject : public TdxPDFObject {
 public:
  static constexpr std::string_view ClassTypeName = "Pages";
  using TdxPDFObject::TdxPDFObject;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
};

// The size is an upper bound, not the expected length: uncompress fails when the output does not
// fit, and otherwise the buffer is cut to the length it reports. A failure gives an empty result,
// which cannot equal the non-empty data expected by the callers.
TBytes Inflate(const TBytes& data, size_t size) {
  TBytes output(size);
  uLongf length = static_cast<uLongf>(size);
  if (uncompress(output.data(), &length, data.data(), static_cast<uLong>(data.size())) != Z_OK)
    return {};
  output.resize(length);
  return output;
}

// googletest builds a new fixture for each test, so numbering starts at 1 every time. FContext
// stands before FHelper because the helper is given its address: members are constructed in this
// order and destroyed in reverse.
class WriterHelper : public ::testing::Test {
 protected:
  TNumberingContext FContext;
  TdxPDFWriterHelper FHelper{&FContext, nullptr};
};

TEST_F(WriterHelper, StreamDataIsWrittenExactly) {
  RefPtr<TdxPDFWriterDictionary> dictionary = FHelper.CreateDictionary();
  dictionary->Add("Type", MakeRef<TdxPDFName>("XObject"));
  // The second argument switches compression, the third encryption. /Length is not added by the
  // test: it appears after the entries already present and counts the 3 data bytes without the
  // line breaks around them.
  dictionary->SetStreamData(ToBytes("q Q"), false, true);
  EXPECT_EQ(Written(*dictionary, 1),
            "1 0 obj\r\n<</Type /XObject /Length 3>> \r\nstream\r\nq Q\r\nendstream\r\nendobj\r\n");

  // Stream data, even none, makes a stream: a reader expecting one finds one.
  RefPtr<TdxPDFWriterDictionary> empty = FHelper.CreateDictionary();
  empty->SetStreamData({}, false, true);
  EXPECT_EQ(Written(*empty), "<</Length 0>> \r\nstream\r\n\r\nendstream");
  EXPECT_EQ(Written(*FHelper.CreateDictionary()), "<<>> ");
}

TEST_F(WriterHelper, StreamDataIsCompressedUnlessFiltered) {
  TBytes data = ToBytes(std::string(200, 'a') + "BT /F1 12 Tf (x) Tj ET");
  RefPtr<TdxPDFWriterDictionary> dictionary = FHelper.CreateDictionary();
  dictionary->SetStreamData(data);
  // The bytes are already compressed before anything is written, so /Length can be checked against
  // their size.
  const TBytes kept = dictionary->StreamData().ToBytes();
  ASSERT_GE(kept.size(), 2u);
  EXPECT_EQ(kept[0], 0x78);  // zlib header at the default level
  EXPECT_EQ(kept[1], 0x9C);
  // The data has 222 bytes and the buffer takes 223. A longer result either differs by its extra
  // byte or does not fit and comes back empty; the comparison fails both ways.
  EXPECT_EQ(Inflate(kept, data.size() + 1), data);
  std::string head =
      "<</Filter /FlateDecode /Length " + std::to_string(kept.size()) + ">> \r\nstream\r\n";
  EXPECT_EQ(Written(*dictionary), head + BytesToString(kept) + "\r\nendstream");

  // Data already encoded by a filter is kept as it is, under its own single filter.
  RefPtr<TdxPDFWriterDictionary> image = FHelper.CreateDictionary();
  image->Add("Filter", MakeRef<TdxPDFName>("DCTDecode"));
  // The filter is in the dictionary before the data is set. Compressing here would need a second
  // filter entry, so the 222 bytes must stay untouched although compression is on by default.
  image->SetStreamData(data);
  EXPECT_EQ(image->StreamData().ToBytes(), data);
  EXPECT_EQ(Written(*image), "<</Filter /DCTDecode /Length " + std::to_string(data.size()) +
                                 ">> \r\nstream\r\n" + BytesToString(data) + "\r\nendstream");

  RefPtr<TdxPDFWriterDictionary> plain = FHelper.CreateDictionary();
  // With compression off there must be no /Filter, or a reader would try to inflate plain bytes.
  plain->SetStreamData(data, false, false);
  EXPECT_FALSE(plain->Contains("Filter"));
  EXPECT_EQ(plain->StreamData().ToBytes(), data);
}

TEST_F(WriterHelper, StreamDataIsEncryptedForTheObjectWritten) {
  TTestEncryption encryption;
  RefPtr<TdxPDFWriterDictionary> dictionary = FHelper.CreateDictionary();
  dictionary->SetStreamData(ToBytes("abc"), false, true);
  std::string expected = std::string("4 0 obj\r\n<</Length 4>> \r\nstream\r\n") +
                         "\x9E\x9D\x9C\x04" + "\r\nendstream\r\nendobj\r\n";
  // Encryption adds a byte, so /Length has to be taken from the encrypted data: 4, not the 3 of
  // "abc".
  EXPECT_EQ(Written(*dictionary, 4, &encryption), expected);
  // Writing again encrypts the plain data again, not the encrypted bytes.
  EXPECT_EQ(Written(*dictionary, 4, &encryption), expected);
  EXPECT_EQ(Written(*dictionary), "<</Length 3>> \r\nstream\r\nabc\r\nendstream");

  RefPtr<TdxPDFWriterDictionary> clear = FHelper.CreateDictionary();
  // With the third argument false the stream stays plain even though the writer has encryption
  // info, and /Length stays 3.
  clear->SetStreamData(ToBytes("abc"), false, false);
  EXPECT_EQ(Written(*clear, 4, &encryption),
            "4 0 obj\r\n<</Length 3>> \r\nstream\r\nabc\r\nendstream\r\nendobj\r\n");
}

TEST_F(WriterHelper, NamesAreWrittenInlineAndEverythingElseByReference) {
  RefPtr<TFixedObject> name =
      TdxPDFObject::Create<TFixedObject>(nullptr, MakeRef<TdxPDFName>("Luminosity"));
  auto value = MakeRef<TdxPDFDictionary>();
  RefPtr<TFixedObject> dictionary = TdxPDFObject::Create<TFixedObject>(nullptr, value);

  // A name is returned as a direct value and must not use up an object number, so the context
  // stays empty.
  RefPtr<TdxPDFBase> inlined = FHelper.GetNameOrReference(name.get());
  ASSERT_TRUE(inlined);
  EXPECT_EQ(Written(*inlined), "/Luminosity");
  EXPECT_TRUE(FContext.FObjects.empty());

  RefPtr<TdxPDFBase> reference = FHelper.GetNameOrReference(dictionary.get());
  ASSERT_TRUE(reference);
  EXPECT_EQ(Written(*reference), "1 0 R");
  ASSERT_EQ(FContext.FObjects.size(), 1u);
  // What gets number 1 writes the dictionary itself.
  EXPECT_EQ(FContext.FObjects[0]->CreateWriterObject(FHelper).get(), value.get());
  EXPECT_EQ(FHelper.GetNameOrReference(nullptr), nullptr);

  RefPtr<TdxPDFWriterDictionary> target = FHelper.CreateDictionary();
  target->AddNameOrReference("SMask", name.get());
  // The same dictionary got number 1 above and gets 2 here: GetNameOrReference registers the
  // written value anew on each call instead of finding the model object again. The null entry
  // below leaves no key behind.
  target->AddNameOrReference("Encoding", dictionary.get());
  target->AddNameOrReference("None", nullptr);
  EXPECT_EQ(Written(*target), "<</SMask /Luminosity /Encoding 2 0 R>> ");
}

TEST_F(WriterHelper, DeviceColorSpacesAreWrittenAsTheirFamilyName) {
  auto device = MakeRef<TdxPDFArray>();
  device->AddName("DeviceRGB");
  auto indexed = MakeRef<TdxPDFArray>();
  indexed->AddName("Indexed");
  indexed->AddName("DeviceRGB");
  RefPtr<TFixedObject> deviceSpace = TdxPDFObject::Create<TFixedObject>(nullptr, device);
  RefPtr<TFixedObject> indexedSpace = TdxPDFObject::Create<TFixedObject>(nullptr, indexed);

  // An array that holds nothing but a device family name shrinks to that name. The Indexed array
  // also contains DeviceRGB, but not as its only element, so it needs a reference.
  EXPECT_EQ(Written(*FHelper.PrepareToWrite(deviceSpace.get())), "/DeviceRGB");
  EXPECT_TRUE(FContext.FObjects.empty());
  EXPECT_EQ(Written(*FHelper.PrepareToWrite(indexedSpace.get())), "1 0 R");
  // Here the model object itself is registered, so asking again finds number 1 instead of adding a
  // second object.
  EXPECT_EQ(Written(*FHelper.PrepareToWrite(indexedSpace.get())), "1 0 R");
  ASSERT_EQ(FContext.FObjects.size(), 1u);
  EXPECT_EQ(FContext.FObjects[0], indexedSpace.get());
  EXPECT_EQ(FHelper.PrepareToWrite(nullptr), nullptr);
}

TEST_F(WriterHelper, ReferencesNumberObjectsInOrderOfFirstUse) {
  RefPtr<TTypedObject> pages = TdxPDFObject::Create<TTypedObject>(nullptr);
  RefPtr<TdxPDFWriterDictionary> dictionary = FHelper.CreateDictionary();
  // Traced through the calls: the pages get 1, the contents 2, the empty data nothing, the pages 1
  // again, the integer 3 and the null nothing. Skipped entries take no number, or the integer
  // would not be 3.
  dictionary->AddReference("Pages", pages.get());
  dictionary->AddReference("Contents", ToBytes("0 0 m"));
  dictionary->AddReference("Empty", TBytes{}, true);
  dictionary->AddReference("Again", pages.get());
  dictionary->AddReference("Value", static_cast<TdxPDFBase*>(MakeRef<TdxPDFInteger>(5).get()));
  dictionary->AddReference("Null", static_cast<TdxPDFObject*>(nullptr));
  EXPECT_EQ(Written(*dictionary), "<</Pages 1 0 R /Contents 2 0 R /Again 1 0 R /Value 3 0 R>> ");

  // Number n stands at index n - 1, so this is object 2, the /Contents stream. It was added with
  // default settings and is therefore compressed.
  RefPtr<TdxPDFBase> stream = FContext.FObjects[1]->CreateWriterObject(FHelper);
  auto* streamDictionary = PDFCast<TdxPDFWriterDictionary>(stream.get());
  ASSERT_NE(streamDictionary, nullptr);
  EXPECT_EQ(Inflate(streamDictionary->StreamData().ToBytes(), 64), ToBytes("0 0 m"));

  RefPtr<TdxPDFWriterArray> array = FHelper.CreateArray();
  array->AddReference(pages.get());
  array->AddReference(static_cast<TdxPDFObject*>(nullptr));
  array->AddReference(static_cast<TdxPDFBase*>(nullptr));
  // Positions in an array carry meaning, so a null keeps its place here, while a dictionary drops
  // the whole entry.
  EXPECT_EQ(Written(*array), "[1 0 R null null]");
  EXPECT_EQ(FHelper.RegisterIndirectObject(nullptr), -1);

  // A model object writes its type name; one without a type name writes nothing.
  EXPECT_EQ(Written(*pages->CreateWriterObject(FHelper)), "<</Type /Pages>> ");
  RefPtr<TdxPDFObject> untyped = TdxPDFObject::Create<TdxPDFObject>(nullptr);
  EXPECT_EQ(Written(*untyped->CreateWriterObject(FHelper)), "<<>> ");
}

TEST_F(WriterHelper, NamesComeFromTheContext) {
  EXPECT_EQ(FHelper.GetFontName("F1"), "F_F1");
  EXPECT_EQ(FHelper.GetDestinationName("Chapter"), "D_Chapter");
  // Without a context (inline writing) names and numbers stay as they are.
  TdxPDFWriterHelper inlineHelper;
  EXPECT_EQ(inlineHelper.GetFontName("F1"), "F1");
  EXPECT_EQ(inlineHelper.GetDestinationName("Chapter"), "Chapter");
  RefPtr<TTypedObject> object = TdxPDFObject::Create<TTypedObject>(nullptr);
  object->SetNumber(9);
  // With no context to hand out numbers, the object's own number comes back, even though nothing
  // was registered.
  EXPECT_EQ(inlineHelper.RegisterIndirectObject(object.get()), 9);
}

TEST_F(WriterHelper, ValuesThatAreEmptyAreLeftOut) {
  RefPtr<TdxPDFWriterDictionary> dictionary = FHelper.CreateDictionary();
  // The null colour, the empty list and the null object must vanish together with their keys; the
  // remaining entries keep the order in which they were added.
  dictionary->Add("C", TdxPDFColor::Null());
  dictionary->Add("IC", TdxPDFColor::Create(std::vector<double>{1, 0.5, 0}));
  dictionary->Add("Opt", std::vector<std::string>{});
  dictionary->Add("Lines", std::vector<std::string>{"one", "two"});
  dictionary->AddInline("Inline", static_cast<TdxPDFObject*>(nullptr));
  dictionary->SetTextJustify(1);
  EXPECT_EQ(Written(*dictionary), "<</IC [1 0.5 0] /Lines [(one) (two)] /Q 1>> ");
}

}  // namespace
