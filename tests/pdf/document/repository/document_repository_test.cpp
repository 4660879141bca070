// The document repository: look-ups parsed once, misplaced objects, object
// streams, the table operations of the load path, model objects by type name,
// the document's change seam and the temporary folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/parser/document_parser.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/document/objects/object_factory.h"
#include "pdf/document/objects/pdf_object.h"
#include "pdf/document/repository/reader_object_stream.h"
#include "tests/pdf/document/repository/structure_test_support.h"

namespace {

// Objects 1 .. 4 and a table; entries can be given wrong offsets.
std::string SimpleFile(bool misplaceTwo = false) {
  // Object 5 is a free entry and object 4 a stream, so one small file covers the kinds of entry
  // the look-ups must tell apart.
  TPdfFileBuilder builder("1.4");
  builder.AddObject(1, "<< /Type /Catalog /Name /One >>");
  builder.AddObject(2, "<< /Name /Two /Next 3 0 R >>");
  builder.AddObject(3, "<< /Name /Three >>");
  builder.AddStream(4, "", "four");
  builder.AddFree(5);
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  std::string text = builder.Text();
  if (misplaceTwo) {
    // Object 2's entry points at object 3.
    auto pad = [](int64_t v) {
      std::string n = std::to_string(v);
      // Offsets in a classic cross-reference table are ten digits wide. The number must not be
      // longer than that, since the subtraction is unsigned.
      return std::string(10 - n.size(), '0') + n;
    };
    size_t entry = text.find(pad(builder.OffsetOf(2)) + " 00000 n");
    // The replacement has the same width as the old offset, so nothing else in the file moves and
    // the other entries stay right. Had the search found nothing, replace would throw instead of
    // leaving the file unchanged.
    text.replace(entry, 10, pad(builder.OffsetOf(3)));
  }
  return text;
}

TEST(DocumentRepository, ObjectsAreParsedOnceAndReplaceTheirEntry) {
  TLoadedFile file(SimpleFile());
  TdxPDFDocumentRepository& repository = *file.Repository;
  // Before the first look-up the table holds only a reference for object 2. GetObject parses it
  // and puts the result into the same slot, so the later calls return the identical pointer.
  auto* entry = dynamic_cast<TdxPDFBase*>(repository.References().GetItem(2));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->ObjectType(), otIndirectReference);
  TdxPDFBase* two = repository.GetObject(2);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(repository.References().GetItem(2), two);
  EXPECT_EQ(repository.GetObject(2), two);
  EXPECT_EQ(two->Number(), 2);
  EXPECT_EQ(two->Generation(), 0);
  // A free entry and a number without entry give nothing.
  EXPECT_EQ(repository.GetObject(5), nullptr);
  EXPECT_EQ(repository.GetObject(77), nullptr);
}

TEST(DocumentRepository, MisplacedObjectsAreFoundByTheirHeader) {
  TLoadedFile file(SimpleFile(true));
  TdxPDFDocumentRepository& repository = *file.Repository;
  // The entry leads to the header of object 3, whose number does not match. Returning what stands
  // there would give "/Three" for both look-ups.
  EXPECT_EQ(Describe(repository.GetObject(2)), "/Two");
  EXPECT_EQ(Describe(repository.GetObject(3)), "/Three");
  // The reader dictionary resolves /Next through the table.
  auto* two = repository.GetDictionary(2);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->GetObject("Next"), repository.GetObject(3));
  // GetDictionary and GetObject share the table slot, so both give one object and not two parsed
  // copies.
  EXPECT_EQ(repository.GetObject(2), two);
}

TEST(DocumentRepository, TableOperationsOfTheLoadPath) {
  TLoadedFile file(SimpleFile(true));
  TdxPDFDocumentRepository& repository = *file.Repository;
  // Parses object 1 up front, so that the validity check below meets a slot that already holds an
  // object instead of an offset.
  repository.GetObject(1);
  EXPECT_EQ(repository.ObjectCount(), 6);  // 0 .. 5
  // Object 2's entry does not hold its header: removed; parsed objects stay.
  EXPECT_FALSE(repository.IsValidReferences());
  EXPECT_FALSE(repository.References().ContainsKey(2));
  EXPECT_TRUE(repository.References().ContainsKey(1));
  // The first call answered false and removed the bad entry in the same step, so the second finds
  // nothing wrong.
  EXPECT_TRUE(repository.IsValidReferences());

  auto extra = MakeRef<TdxPDFInteger>(42);
  // The new slot takes the number after the highest one, 5, and the object is told its number.
  int32_t number = repository.AddSlot(extra.get());
  EXPECT_EQ(number, 6);
  EXPECT_EQ(extra->Number(), 6);
  EXPECT_EQ(repository.GetObject(6), extra.get());
  // A stream element does not displace what a slot already holds: number 6 keeps its integer,
  // whereas the unused number 20 below takes the element.
  repository.AddStreamElement(6, new TdxPDFStreamElement(9, 0));
  EXPECT_EQ(repository.GetObject(6), extra.get());
  repository.AddStreamElement(20, new TdxPDFStreamElement(9, 0));
  repository.RemoveObject(extra.get());
  EXPECT_EQ(repository.GetObject(6), nullptr);

  repository.RemoveCorruptedObjects();
  // Only the stream element at 20 is left. Even object 1, which was parsed and survived the
  // validity check, is gone.
  EXPECT_EQ(repository.ObjectNumbers(), std::vector<int32_t>{20});
  // A new document's first object is 1.
  TdxPDFDocumentRepository empty;
  // Number 0 is not handed out, and a null object still gets a slot.
  EXPECT_EQ(empty.AddSlot(nullptr), 1);
}

TEST(DocumentRepository, LengthCyclesAndMutualObjectStreamsEnd) {
  TPdfFileBuilder builder("1.5");
  builder.AddObject(1, "<< /Type /Catalog /Name /One >>");
  // Finding the length of object 2 means reading object 3, whose length leads back to object 2.
  // Neither is a number, so the data expected is what stands between "stream" and "endstream".
  builder.AddObject(2, "<< /Length 3 0 R >>\nstream\nAAAA\nendstream");
  builder.AddObject(3, "<< /Length 2 0 R >>\nstream\nBBBBBB\nendstream");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  TLoadedFile file(builder.Text());
  EXPECT_EQ(Describe(file.Repository->GetObject(2)), "stream:AAAA");
  EXPECT_EQ(Describe(file.Repository->GetObject(3)), "stream:BBBBBB");

  // Objects 10 and 11 said to lie inside each other.
  file.Repository->Add(10, new TdxPDFStreamElement(11, 0), true);
  file.Repository->Add(11, new TdxPDFStreamElement(10, 0), true);
  // Object 10 needs stream 11, which needs object 10 again. The look-up has to notice the circle
  // and give null instead of recursing without end.
  EXPECT_EQ(file.Repository->GetObject(10), nullptr);
  EXPECT_EQ(file.Repository->GetObject(11), nullptr);
}

TEST(DocumentRepository, ConcurrentLookupsGiveTheSameObjects) {
  TPdfFileBuilder builder("1.5");
  std::vector<std::pair<int, std::string>> compressed;
  for (int i = 10; i < 60; ++i)
    compressed.push_back({i, "<< /Name /N" + std::to_string(i) + " >>"});
  builder.AddObject(1, "<< /Type /Catalog /Name /One >>");
  // Objects 10 to 59 share one object stream, so the threads compete for the same container; 60 to
  // 109 are streams of their own. Compressed objects need a cross-reference stream, hence skStream
  // below.
  builder.AddObjectStream(2, compressed);
  for (int i = 60; i < 110; ++i) builder.AddStream(i, "", "data " + std::to_string(i));
  builder.EndSection({.Kind = TPdfFileBuilder::skStream, .TrailerEntries = "/Root 1 0 R"});
  TLoadedFile file(builder.Text());
  // Sized before the threads start, and each thread appends only to its own inner vector, so the
  // results need no lock.
  std::vector<std::vector<TdxPDFBase*>> seen(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 10; i < 110; ++i) {
        // Even threads count up from 10 to 109, odd ones down from 109 to 10 (119 - 10 = 109). The
        // two directions make threads ask for different objects at once and cross in the middle.
        int number = t % 2 ? 119 - i : i;
        seen[t].push_back(file.Repository->GetObject(number));
      }
    });
  for (auto& thread : threads) thread.join();
  for (int i = 0; i < 100; ++i) {
    EXPECT_NE(seen[0][i], nullptr);
    // Threads of the same parity saw the same numbers in the same order, so equal indexes must
    // hold the same pointer. A differing pointer would mean that an object was parsed twice and
    // both copies were given out.
    EXPECT_EQ(seen[0][i], seen[2][i]);
    EXPECT_EQ(seen[1][i], seen[3][i]);
  }
  // Across directions the indexes mirror each other: the first result of thread 0 and the last of
  // thread 1 are both object 10.
  EXPECT_EQ(seen[0][0], seen[1][99]);
  EXPECT_EQ(Describe(file.Repository->GetObject(42)), "/N42");
}

// Object streams: gaps keep their place, hostile headers end, wrong indexes.

struct TObjectStreamFile {
  // Makes object 2 an object stream from raw text, so a test controls each byte of it. The header
  // holds pairs of object number and offset, the offsets count from /First, and /First is normally
  // the length of the header.
  explicit TObjectStreamFile(const std::string& header, const std::string& bodies,
                             const std::string& entries) {
    TPdfFileBuilder builder("1.5");
    builder.AddObject(1, "<< /Type /Catalog /Name /One >>");
    builder.AddStream(2, "/Type /ObjStm " + entries, header + bodies);
    builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
    File = std::make_unique<TLoadedFile>(builder.Text());
  }
  TdxPDFBase* Element(int number, int index) {
    // The file's own table knows nothing of the members, so the entry "object number, in stream 2,
    // at this index" is added by hand. The index may contradict the header on purpose.
    File->Repository->Add(number, new TdxPDFStreamElement(2, index), true);
    return File->Repository->GetObject(number);
  }
  std::unique_ptr<TLoadedFile> File;
};

TEST(ReaderObjectStream, ABadPairKeepsItsPlace) {
  // The second pair has a fractional number: the third object stays third.
  TObjectStreamFile file("10 0 11.5 5 12 13 ", "(ten)(eleven)(twelve)", "/N 3 /First 18");
  EXPECT_EQ(Describe(file.Element(10, 0)), "(ten)");
  // The pair "11.5 5" is not usable but still counts as index 1. Dropping it would move object 12
  // to index 1, and the entry for index 2 would miss.
  EXPECT_EQ(Describe(file.Element(11, 1)), "none");
  EXPECT_EQ(Describe(file.Element(12, 2)), "(twelve)");
  // Index 3 lies past the three pairs and the header does not name 13 either, which is an error
  // and not just a missing object.
  EXPECT_THROW(file.Element(13, 3), std::out_of_range);
}

TEST(ReaderObjectStream, HeadersThatEndEarly) {
  // The header text has two complete pairs. A huge /N must stop at those two, neither allocating
  // nor looping for two billion; a negative or absent /N gives no pairs at all.
  struct {
    const char* Entries;
    int Count;
  } cases[] = {{"/N 2000000000 /First 9", 2}, {"/N -3 /First 9", 0}, {"/First 9", 0}, {"/N 2", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Entries);
    TObjectStreamFile file("10 0 11 5", "(ten)(eleven)", c.Entries);
    if (c.Count == 0) {
      EXPECT_THROW(file.Element(10, 0), std::out_of_range);
      continue;
    }
    // This look-up has to come first: it makes the repository read object 2, and only then does
    // the table slot hold the object stream that the cast below expects.
    TdxPDFBase* first = file.Element(10, 0);
    auto* stream =
        dynamic_cast<TdxPDFReaderObjectStream*>(file.File->Repository->References().GetItem(2));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->Count(), c.Count);
    // Without /First the objects cannot be placed.
    bool placed = std::string(c.Entries).find("First") != std::string::npos;
    EXPECT_EQ(Describe(first), placed ? "(ten)" : "none");
  }
}

TEST(ReaderObjectStream, AWrongIndexFallsBackToTheObjectNumber) {
  TObjectStreamFile file("10 0 11 5 ", "(ten)(eleven)", "/N 2 /First 10");
  // Index 7 does not exist, but the header lists 11 at index 1, so the number decides. In the next
  // line index 1 does exist but belongs to 11, and again the number wins.
  EXPECT_EQ(Describe(file.Element(11, 7)), "(eleven)");
  EXPECT_EQ(Describe(file.Element(10, 1)), "(ten)");
  // Neither the index nor the number: the range error of the index.
  EXPECT_THROW(file.Element(12, 5), std::out_of_range);
}

TEST(ReaderObjectStream, HostileHeadersStayLinear) {
  // Many pairs at one offset, whose object is a long array: it is read once and
  // held by the first number; the others are gaps.
  std::string header, array = "[";
  for (int i = 0; i < 20000; ++i) {
    // Numbers 10 to 20009 all point at offset 0. Parsing the array once per pair would read 20000
    // times 20000 elements, 400 million in total.
    header += std::to_string(10 + i) + " 0 ";
    array += "1 ";
  }
  array += "]";
  TObjectStreamFile file(header, array, "/N 20000 /First " + std::to_string(header.size()));
  auto* first = dynamic_cast<TdxPDFArray*>(file.Element(10, 0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Count(), 20000);
  // The object belongs to number 10 alone. The other numbers give null, not a second reference to
  // the array.
  EXPECT_EQ(file.Element(11, 1), nullptr);
  EXPECT_EQ(file.Element(20009, 19999), nullptr);
}

TEST(ReaderObjectStream, OffsetsNearTheLimits) {
  // The limit is 9223372036854775807, the largest signed 64-bit value, so adding /First and an
  // offset can overflow: 28 plus that value has no valid result. Such a member is missing, while
  // its neighbour stays readable, as with the negative offset, where 29 + 5 still leads to
  // "(eleven)".
  struct {
    const char* Header;
    const char* Entries;
    const char* Ten;
    const char* Eleven;
  } cases[] = {
      {"10 0 11 5 ", "/N 2 /First 9223372036854775807", "none", "none"},
      {"10 0 11 9223372036854775807 ", "/N 2 /First 28", "(ten)", "none"},
      {"10 0 11 9223372036854775000 ", "/N 2 /First 9223372036854775000", "none", "none"},
      {"10 -9223372036854775807 11 5 ", "/N 2 /First 29", "none", "(eleven)"},
      // A wrong offset that cuts the object before it: that one is read again whole.
      {"10 0 11 3 ", "/N 2 /First 10", "(ten)", "none"},
      // A number that the header repeats keeps its first object.
      {"10 0 10 5 ", "/N 2 /First 10", "(ten)", "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Header);
    TObjectStreamFile file(c.Header, "(ten)(eleven)", c.Entries);
    // In the case with offset 3, object 11 would begin inside "(ten)", at "n)". Reading object 10
    // only up to the next offset would leave "(te", so it must not end there.
    EXPECT_EQ(Describe(file.Element(10, 0)), c.Ten);
    // In the last case the header does not name 11 at all. Index 1 is within range, however, so
    // the result is a missing object and not the range error.
    EXPECT_EQ(Describe(file.Element(11, 1)), c.Eleven);
  }
}

TEST(ReaderObjectStream, MembersAreParsedWhenFirstAsked) {
  TObjectStreamFile file("10 0 11 5 12 13 ", "(ten)(eleven)(twelve)", "/N 3 /First 16");
  EXPECT_EQ(Describe(file.Element(11, 1)), "(eleven)");
  auto* stream =
      dynamic_cast<TdxPDFReaderObjectStream*>(file.File->Repository->References().GetItem(2));
  ASSERT_NE(stream, nullptr);
  // A reference to the stream's own list, not a copy, so it also shows members parsed later. The
  // list has its full length from the header alone, with null for members nobody has asked for.
  const auto& parsed = stream->Objects();
  ASSERT_EQ(parsed.size(), 3u);
  EXPECT_EQ(parsed[0], nullptr);
  EXPECT_NE(parsed[1], nullptr);
  EXPECT_EQ(parsed[2], nullptr);
  // A member asked for again is the object parsed the first time.
  TdxPDFBase* eleven = file.Element(11, 1);
  // Element has added a fresh table entry for 11, so the identical pointer must come from the list
  // inside the object stream.
  EXPECT_EQ(eleven, parsed[1].get());
  // Asking for the last member before the first shows that parsing does not depend on the order of
  // requests.
  EXPECT_EQ(Describe(file.Element(12, 2)), "(twelve)");
  EXPECT_EQ(Describe(file.Element(10, 0)), "(ten)");
}

TEST(ReaderObjectStream, AMemberResolvedWhileAnotherStreamsHeaderIsRead) {
  // Object stream 20's /Length is object 21, a member of object stream 30 that
  // nothing has read yet. Its data holds "endstream" in a string, so only the
  // resolved length reads it whole.
  TPdfFileBuilder builder("1.5");
  builder.AddObject(1, "<< /Type /Catalog /Name /One >>");
  // The offsets fit the bodies: the header is 11 characters long, "(endstream)" another 11, so
  // object 11 starts at offset 11. With "(eleven)" the data has 30 bytes, the value stored as
  // object 21.
  const std::string header = "10 0 11 11 ", bodies = "(endstream)(eleven)";
  const std::string data = header + bodies;
  builder.AddObjectStream(30, {{21, std::to_string(data.size())}}, false);
  builder.AddObject(20, "<< /Type /ObjStm /N 2 /First " + std::to_string(header.size()) +
                            " /Length 21 0 R >>\nstream\n" + data + "\nendstream");
  builder.EndSection({.Kind = TPdfFileBuilder::skStream, .TrailerEntries = "/Root 1 0 R"});
  TLoadedFile file(builder.Text());
  TdxPDFDocumentRepository& repository = *file.Repository;
  repository.Add(10, new TdxPDFStreamElement(20, 0), true);
  repository.Add(11, new TdxPDFStreamElement(20, 1), true);
  // The look-up nests: object 11 needs stream 20, whose length needs object 21, which needs stream
  // 30. Cut at the first "endstream", the data would end right after the opening bracket and
  // object 11 would be lost.
  EXPECT_EQ(Describe(repository.GetObject(11)), "(eleven)");
  EXPECT_EQ(Describe(repository.GetObject(10)), "(endstream)");
}

TEST(ReaderObjectStream, ObjectsOfAMissingObjectStreamStandingOnTheirOwn) {
  TPdfFileBuilder builder("1.5");
  builder.AddObject(1, "<< /Type /Catalog /Pages 2 0 R /Name /One >>");
  builder.AddObject(2, "<< /Name /Two >>");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  TLoadedFile file(builder.Text());
  // The entry names stream 30, which the file does not have, but "2 0 obj" still stands in the
  // file and must be found there.
  file.Repository->Add(2, new TdxPDFStreamElement(30, 0), true);
  EXPECT_EQ(Describe(file.Repository->GetObject(2)), "/Two");
}

// Model objects by type name.

class TTestThing : public TdxPDFObject {
 public:
  static constexpr std::string_view ClassTypeName = "QvTestThing";
  using TdxPDFObject::TdxPDFObject;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  std::string FName;

 protected:
  // Keeps a description of the dictionary it was given, so a test can tell which object was read
  // from the name alone.
  void DoRead(TdxPDFDictionary* dictionary) override { FName = Describe(dictionary); }
};

TEST(DocumentRepository, ModelObjectsByTypeName) {
  RegisterPDFObjectClass<TTestThing>();
  TLoadedFile file(SimpleFile());
  TdxPDFDocumentRepository& repository = *file.Repository;
  RefPtr<TdxPDFObject> thing = repository.CreateObject("QvTestThing");
  ASSERT_NE(thing, nullptr);
  EXPECT_EQ(thing->Parent(), repository.Parent());
  EXPECT_EQ(thing->GetRepository(), &repository);
  EXPECT_EQ(repository.CreateObject("NoSuchType"), nullptr);

  const TdxPDFObjectClass* cls = GetPDFObjectClass("QvTestThing");
  auto reference = MakeRef<TdxPDFReference>(3, 0);
  auto read = repository.CreateAndRead(cls, reference.get());
  EXPECT_EQ(static_cast<TTestThing*>(read.get())->FName, "/Three");
  // The number comes from the reference, so the model object knows which table entry it was read
  // from.
  EXPECT_EQ(read->Number(), 3);
  // From the sub-dictionary under a key, resolved on the way.
  auto sub = repository.CreateAndRead(cls, repository.GetObject(2), "Next", thing.get());
  EXPECT_EQ(static_cast<TTestThing*>(sub.get())->FName, "/Three");
  EXPECT_EQ(sub->Parent(), thing.get());
  auto none = repository.CreateAndRead(cls, repository.GetObject(2), "Missing");
  // A missing key still yields an object, just one with nothing read into it, so callers get no
  // null here.
  EXPECT_EQ(static_cast<TTestThing*>(none.get())->FName, "");

  TdxPDFObject* resolved = nullptr;
  // Slot 3 holds a parsed dictionary by now, which does not count as resolved; that takes a model
  // object in the slot, which ReplaceObject puts there.
  EXPECT_FALSE(repository.TryGetResolvedObject(3, resolved));
  repository.ReplaceObject(3, read.get());
  EXPECT_TRUE(repository.TryGetResolvedObject(3, resolved));
  EXPECT_EQ(resolved, read.get());
  // The registry is not part of this repository and would keep the class for later tests. This
  // comes last because the calls above use cls.
  UnregisterPDFObjectClass(cls);
}

// Records what the repository passes on. FUpdates is the current nesting depth and FEnded the
// number of finished updates, so a test can tell a balanced pair from one that never ran.
class TRecordingDocument : public IdxPDFRepositoryDocument {
 public:
  void AddChanges(TdxPDFDocumentChanges changes) override { FChanges += changes; }
  void IncludeChange(TdxPDFDocumentChange change) override { FChanges.Include(change); }
  void BeginUpdate() override { ++FUpdates; }
  void EndUpdate() override {
    --FUpdates;
    ++FEnded;
  }
  TdxPDFDocumentChanges FChanges;
  int FUpdates = 0;
  int FEnded = 0;
};

TEST(DocumentRepository, ChangesReachTheDocument) {
  TRecordingDocument document;
  // The document is declared before the repository that holds its address, so it is destroyed
  // after it.
  auto repository = MakeRef<TdxPDFDocumentRepository>(std::make_unique<TMemoryStream>(), &document);
  RefPtr<TdxPDFObject> object = TdxPDFObject::CreateEx<TdxPDFObject>(repository.get());
  object->NotifyDataChanged();
  EXPECT_EQ(document.FChanges, (TdxPDFDocumentChanges{dcModified, dcData}));
  repository->IncludeChange(dcOutlines);
  EXPECT_TRUE(document.FChanges.Contains(dcOutlines));
  // An exception must pass through to the caller and still close the update: the depth is 1 inside
  // the callback, then 0 again, with exactly one end counted.
  EXPECT_THROW(object->BatchUpdate([&] {
    EXPECT_EQ(document.FUpdates, 1);
    throw std::runtime_error("stop");
  }),
               std::runtime_error);
  EXPECT_EQ(document.FUpdates, 0);
  EXPECT_EQ(document.FEnded, 1);
}

TEST(DocumentRepository, TemporaryFolderIsPrivateAndGoesWithTheRepository) {
  std::string folder;
  {
    auto repository = MakeRef<TdxPDFDocumentRepository>();
    folder = repository->FolderName();
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    // Only the nine permission bits are compared: the owner may do everything, group and others
    // nothing.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    std::ofstream(folder + "font.ttf") << "program";
    // A nested folder with a file in it makes a plain removal of an empty directory insufficient;
    // the clean-up has to go through the whole tree.
    std::filesystem::create_directory(folder + "nested");
    std::ofstream(folder + "nested/more") << "x";
    auto other = MakeRef<TdxPDFDocumentRepository>();
    EXPECT_NE(other->FolderName(), folder);
  }
  // The inner scope has released the repository, so its folder must be gone by now, including
  // files the repository did not create itself.
  EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace

namespace {

// Arrays resolved in place can come to hold themselves; closing the document
// must still free everything (LeakSanitizer reports otherwise).
TEST(DocumentRepository, CyclesMadeByResolvingInPlaceAreFreedOnClose) {
  TPdfFileBuilder builder("1.4");
  builder.AddObject(1, "<< /Type /Catalog /Kids 2 0 R >>");
  // The second element refers to the array itself, so resolving it in place makes the array hold
  // itself.
  builder.AddObject(2, "[1 0 R 2 0 R]");
  builder.AddObject(3, "<< /Self [3 0 R] >>");
  builder.EndSection({.TrailerEntries = "/Root 1 0 R"});
  TLoadedFile file(builder.Text());
  auto* array = PDFCast<TdxPDFArray>(file.Repository->GetObject(2));
  ASSERT_NE(array, nullptr);
  // Any reader dictionary of this file will do for resolving, as it looks the references up in the
  // shared table.
  file.Repository->GetDictionary(1)->ResolveArrayReferences(array);
  EXPECT_EQ(array->GetElement(1), array);
  auto* self = file.Repository->GetDictionary(3);
  TdxPDFArray* inner = nullptr;
  ASSERT_TRUE(self->TryGetArray("Self", inner));
  self->ResolveArrayReferences(inner);
  // This circle has two steps: dictionary 3 holds the inner array, and the array now holds
  // dictionary 3. Reference counts alone would never reach zero, so closing the file at the end of
  // the test has to break both circles.
  EXPECT_EQ(inner->GetElement(0), self);
}

}  // namespace
