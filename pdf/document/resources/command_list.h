#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "pdf/base/objects/referenced_object.h"
#include "pdf/document/resources/custom_command.h"
#include "pdf/document/resources/packed_command.h"
#include "platform/bytes.h"

class IdxPDFWriterContext;
class TdxPDFResources;
class TdxPDFWriterDictionary;
class TdxPDFWriterHelper;

// A content stream held in memory: its commands in order. A list read from
// content bytes keeps those bytes: as long as nobody changes the list (or a
// group's list inside it), writing gives them back unchanged, so nothing the
// parser could not represent (the rest of a stream after a syntax error,
// operators it does not know) is lost from the file. Only changed content is
// written again from its commands.
//
// Commands of the packed classes (path construction and painting, the
// graphics state's numbers, text positioning) are kept as a kind byte and
// their numbers, not as objects: a page of millions of path operators costs a
// few bytes per operator. They are built again when read.
class TdxPDFCommandList : public TdxPDFReferencedObject {
 public:
  class TIterator;
  class TReader;

  TdxPDFCommandList();
  ~TdxPDFCommandList() override;

  int Count() const { return static_cast<int>(std::min<size_t>(FKinds.size(), INT32_MAX)); }
  bool IsEmpty() const { return FKinds.empty(); }
  // Null outside 0 .. Count-1. A command kept packed is made anew on each
  // call; any other is the one in the list.
  TdxPDFCustomCommandPtr GetItem(int index) const;
  TdxPDFCustomCommandPtr operator[](int index) const { return GetItem(index); }
  // Each command as GetItem gives it.
  TIterator begin() const;
  TIterator end() const;
  // The commands kept as objects, in order: all but those of the packed
  // classes, so every command that draws an XObject or holds a group.
  const std::vector<TdxPDFCustomCommandPtr>& ObjectCommands() const { return FObjects; }

  // Changes; each makes the list modified. Null commands are ignored.
  void Add(TdxPDFCustomCommandPtr command);
  // A command of a packed class (GetPackedClass), kept as its words; the
  // command itself may live on the stack.
  void AddPacked(const TdxPDFCustomCommand& command);
  void Insert(int index, TdxPDFCustomCommandPtr command);
  void Delete(int index);
  void Clear();
  void Assign(const TdxPDFCommandList& source);

  // Puts the list into an empty slot, once: of two threads that parse the
  // same content, one list wins and both use it. The list in the slot.
  static TdxPDFCommandList* PublishOnce(std::atomic<TdxPDFCommandList*>& slot,
                                        RefPtr<TdxPDFCommandList> commands);

  // The commands counted with those nested in groups.
  int GetCommandCount() const;

  // The commands serialised, one per line ending in CR LF; a null context
  // keeps resource names as they are.
  TBytes ToByteArray(IdxPDFWriterContext* context, TdxPDFResources* resources) const;
  TBytes ToByteArray(IdxPDFWriterContext* context) const;

  // The bytes the list was read from; the list (and every group's list in
  // it) counts as unchanged from here on.
  void SetSourceData(TBytes data);
  // Read from content too large to keep: unchanged from here on, as after
  // SetSourceData, but a save writes the commands serialised.
  void SetSourceNotKept();
  bool HasSourceData() const { return FHasSourceData; }
  const TBytes& SourceData() const { return FSourceData; }
  // Changed since it was read, here or in a group's list; always true for a
  // list that was not read from bytes.
  bool IsModified() const;
  // What a save writes: the source bytes while unchanged, else the
  // commands serialised. A context that copies into another document (and
  // may rename resources) always gets the commands serialised.
  TBytes GetContentData(IdxPDFWriterContext* context, TdxPDFResources* resources) const;
  // Whether a save through the context writes the source bytes unchanged.
  bool KeepsSourceData(IdxPDFWriterContext* context) const;
  // GetContentData as the dictionary's stream data (compressed, encryptable).
  void WriteTo(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary,
               TdxPDFResources* resources) const;

 private:
  friend class TIterator;
  friend class TReader;
  // Where a command is: its index, the block and offset where its words
  // start when it is packed, its index among the objects when it is not.
  struct TCursor {
    size_t Index = 0;
    uint32_t Block = 0;
    uint32_t Offset = 0;
    size_t Object = 0;
  };
  // Words are kept in blocks that grow from small (lists of a few commands
  // are common) to a fixed size, so that a long list is never copied to
  // grow; a command's words never straddle two blocks.
  static constexpr uint32_t FirstBlockWords = 32;
  static constexpr uint32_t MaxBlockWords = 1u << 16;
  // A cursor is kept every so many commands for GetItem.
  static constexpr size_t MarkInterval = 64;
  static uint32_t BlockWords(uint32_t block);

  void AddObject(TdxPDFCustomCommandPtr command);
  void AddWords(uint8_t kind, const uint32_t* words, int count);
  void AddMark();
  // The cursor of the command at index.
  TCursor Seek(size_t index) const;
  // Moves the cursor past its command.
  void Skip(TCursor& cursor) const;
  // The words of the packed command at the cursor, which moves past it.
  const uint32_t* TakeWords(TCursor& cursor, int count) const;
  // The command at the cursor, which moves to the next one; a packed one is
  // built in the storage (as TdxPDFPackedCommandClass::Build) when given,
  // else made on the heap.
  const TdxPDFCustomCommand* Read(TCursor& cursor, void* storage,
                                  TdxPDFCustomCommandPtr& made) const;
  // Every command as an object, then the storage emptied.
  std::vector<TdxPDFCustomCommandPtr> TakeAll();
  void ClearStorage();
  void MarkUnchanged(int level);
  bool IsModified(int level) const;

  // Per command: 0 for a command kept as an object, else its packed kind.
  std::vector<uint8_t> FKinds;
  std::vector<std::unique_ptr<uint32_t[]>> FBlocks;
  // Where the next command's words go.
  TCursor FEnd;
  std::vector<TdxPDFCustomCommandPtr> FObjects;
  // The cursor of every MarkInterval-th command.
  std::vector<TCursor> FMarks;
  TBytes FSourceData;
  bool FHasSourceData = false;
  bool FSourceKept = false;
  bool FModified = false;
};

// Reads a list's commands in order, each as GetItem gives it.
class TdxPDFCommandList::TIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = TdxPDFCustomCommandPtr;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = TdxPDFCustomCommandPtr;

  TIterator() = default;
  TIterator(const TdxPDFCommandList* list, size_t index) : FList(list) { FCursor.Index = index; }
  TdxPDFCustomCommandPtr operator*() const;
  TIterator& operator++();
  void operator++(int) { ++*this; }
  bool operator==(const TIterator& other) const { return FCursor.Index == other.FCursor.Index; }

 private:
  const TdxPDFCommandList* FList = nullptr;
  TCursor FCursor;
};

// Reads a list's commands in order without making objects of the packed
// ones: each is built in the reader and lives until the next Next (or the
// reader's end), so it must not be kept. For executing content.
class TdxPDFCommandList::TReader {
 public:
  explicit TReader(const TdxPDFCommandList& list) : FList(list) {}
  ~TReader() { Release(); }
  TReader(const TReader&) = delete;
  TReader& operator=(const TReader&) = delete;
  // Null after the last command.
  const TdxPDFCustomCommand* Next();

 private:
  void Release();

  const TdxPDFCommandList& FList;
  TCursor FCursor;
  TdxPDFCustomCommand* FBuilt = nullptr;
  alignas(std::max_align_t) unsigned char FStorage[TdxPDFPackedCommandClass::MaxSize];
};

using TdxPDFCommandListPtr = RefPtr<TdxPDFCommandList>;
