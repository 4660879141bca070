/*
 * Stores a content stream's commands in two forms and gives them back in order. FKinds decides
 * which form: a zero kind takes the next entry of FObjects, any other takes the next words from
 * FBlocks, so a position can be found just by walking forward from a known cursor. Adding writes
 * at FEnd, while GetItem, the iterator and the reader replay the same placement rules through Read
 * and Skip. Insertion and deletion unpack the whole list and add it again. FModified and the
 * source flags then decide whether a save gives the original bytes or serialises the commands.
 */
#include "pdf/document/resources/command_list.h"

#include <stdexcept>
#include <typeinfo>

#include "pdf/base/writer/custom_stream.h"
#include "pdf/base/writer/pdf_writer.h"
#include "pdf/document/objects/document_limits.h"
#include "pdf/document/objects/writer_context.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"
#include "pdf/document/resources/resources.h"

namespace {

// Indexed by kind. Slot 0 stays null, because kind 0 in a list means a command kept as an object.
std::atomic<const TdxPDFPackedCommandClass*> GPackedClasses[256];
std::atomic<int> GPackedClassCount{0};

}  // namespace

const TdxPDFPackedCommandClass* PDFPackedCommandClass(uint8_t kind) {
  // Pairs with the release store in PDFRegisterPackedCommandClass: a thread that sees the pointer
  // also sees the class data written before it.
  return GPackedClasses[kind].load(std::memory_order_acquire);
}

uint8_t PDFRegisterPackedCommandClass(const TdxPDFPackedCommandClass* cls) {
  // The first class gets 0 + 1 = 1. From the 256th on the result is 0, which Add takes as a reason
  // to keep the command as an object.
  int kind = GPackedClassCount.fetch_add(1, std::memory_order_relaxed) + 1;
  if (kind > 255) return 0;
  GPackedClasses[kind].store(cls, std::memory_order_release);
  return static_cast<uint8_t>(kind);
}

TdxPDFCommandList::TdxPDFCommandList() = default;

TdxPDFCommandList::~TdxPDFCommandList() = default;

uint32_t TdxPDFCommandList::BlockWords(uint32_t block) {
  // Sizes double from 32 words: block 1 has 64, block 10 has 32768, and from block 11 on it is
  // 65536. The early test also keeps the shift below the width of the type.
  return block >= 11 ? MaxBlockWords : std::min(FirstBlockWords << block, MaxBlockWords);
}

void TdxPDFCommandList::AddMark() {
  // Must run before the command is stored, so that the sizes and FEnd still describe its own
  // position. Marks fall on commands 0, 64, 128 and so on.
  if (FKinds.size() % MarkInterval != 0) return;
  TCursor mark = FEnd;
  mark.Index = FKinds.size();
  mark.Object = FObjects.size();
  FMarks.push_back(mark);
}

void TdxPDFCommandList::AddObject(TdxPDFCustomCommandPtr command) {
  AddMark();
  FObjects.push_back(std::move(command));
  FKinds.push_back(0);
}

void TdxPDFCommandList::AddWords(uint8_t kind, const uint32_t* words, int count) {
  AddMark();
  if (count > 0) {
    // A command that does not fit leaves the block's tail unused. With 6-word commands, five fill
    // 30 of the 32 words of block 0 and the sixth starts block 1 at offset 0. TakeWords must make
    // the same test, or reading drifts from what was written.
    if (FEnd.Offset + static_cast<uint32_t>(count) > BlockWords(FEnd.Block)) {
      ++FEnd.Block;
      FEnd.Offset = 0;
    }
    // True for the first words of the list as well as after a step to a new block.
    if (FBlocks.size() <= FEnd.Block)
      FBlocks.push_back(std::make_unique<uint32_t[]>(BlockWords(FEnd.Block)));
    std::copy(words, words + count, FBlocks[FEnd.Block].get() + FEnd.Offset);
    FEnd.Offset += static_cast<uint32_t>(count);
  }
  FKinds.push_back(kind);
}

const uint32_t* TdxPDFCommandList::TakeWords(TCursor& cursor, int count) const {
  // As AddWords placed them.
  if (count <= 0) return nullptr;
  if (cursor.Offset + static_cast<uint32_t>(count) > BlockWords(cursor.Block)) {
    ++cursor.Block;
    cursor.Offset = 0;
  }
  const uint32_t* words = FBlocks[cursor.Block].get() + cursor.Offset;
  cursor.Offset += static_cast<uint32_t>(count);
  return words;
}

// The word count comes from the registered class, so a kind's WordCount must not change while
// lists hold commands of that kind.
void TdxPDFCommandList::Skip(TCursor& cursor) const {
  uint8_t kind = FKinds[cursor.Index++];
  if (kind == 0)
    ++cursor.Object;
  else
    TakeWords(cursor, PDFPackedCommandClass(kind)->WordCount);
}

TdxPDFCommandList::TCursor TdxPDFCommandList::Seek(size_t index) const {
  // At most 63 commands are skipped: index 130 starts from mark 2, which is command 128, and skips
  // two. The index must be below the command count.
  TCursor cursor = FMarks[index / MarkInterval];
  while (cursor.Index < index) Skip(cursor);
  return cursor;
}

// Ownership depends on the form: an object command stays owned by the list, one built in storage
// must be destroyed by the caller, and one from Make is held by the made argument.
const TdxPDFCustomCommand* TdxPDFCommandList::Read(TCursor& cursor, void* storage,
                                                   TdxPDFCustomCommandPtr& made) const {
  uint8_t kind = FKinds[cursor.Index++];
  if (kind == 0) return FObjects[cursor.Object++].get();
  const TdxPDFPackedCommandClass* cls = PDFPackedCommandClass(kind);
  const uint32_t* words = TakeWords(cursor, cls->WordCount);
  if (storage) return cls->Build(storage, words);
  made = cls->Make(words);
  return made.get();
}

TdxPDFCustomCommandPtr TdxPDFCommandList::GetItem(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TCursor cursor = Seek(static_cast<size_t>(index));
  TdxPDFCustomCommandPtr made;
  const TdxPDFCustomCommand* command = Read(cursor, nullptr, made);
  // Made is set just for a packed command; otherwise the list's own object is returned with a new
  // reference.
  return made ? made : TdxPDFCustomCommandPtr(const_cast<TdxPDFCustomCommand*>(command));
}

TdxPDFCommandList::TIterator TdxPDFCommandList::begin() const {
  return TIterator(this, 0);
}

TdxPDFCommandList::TIterator TdxPDFCommandList::end() const {
  // Just the index of this cursor is meaningful, which suffices because iterators compare by
  // index. It must not be read or advanced.
  return TIterator(this, FKinds.size());
}

TdxPDFCustomCommandPtr TdxPDFCommandList::TIterator::operator*() const {
  // Reading moves a cursor, so a copy is used and the iterator stays on its command until it is
  // incremented.
  TCursor cursor = FCursor;
  TdxPDFCustomCommandPtr made;
  const TdxPDFCustomCommand* command = FList->Read(cursor, nullptr, made);
  return made ? made : TdxPDFCustomCommandPtr(const_cast<TdxPDFCustomCommand*>(command));
}

TdxPDFCommandList::TIterator& TdxPDFCommandList::TIterator::operator++() {
  FList->Skip(FCursor);
  return *this;
}

const TdxPDFCustomCommand* TdxPDFCommandList::TReader::Next() {
  // The previous command has to be destroyed first, since the next packed one is built in the same
  // storage.
  Release();
  if (FCursor.Index >= FList.FKinds.size()) return nullptr;
  // Looked up before Read, which moves the cursor past this command.
  bool packed = FList.FKinds[FCursor.Index] != 0;
  TdxPDFCustomCommandPtr unused;
  const TdxPDFCustomCommand* command = FList.Read(FCursor, FStorage, unused);
  if (packed) {
    FBuilt = const_cast<TdxPDFCustomCommand*>(command);
    // Held by the reader: a reference taken and given back while it runs
    // never frees it.
    FBuilt->Reference();
  }
  return command;
}

void TdxPDFCommandList::TReader::Release() {
  if (!FBuilt) return;
  // The command lies in FStorage, so its destructor is called directly and no heap memory is
  // freed.
  FBuilt->~TdxPDFCustomCommand();
  FBuilt = nullptr;
}

void TdxPDFCommandList::Add(TdxPDFCustomCommandPtr command) {
  if (!command) return;
  const TdxPDFPackedCommandClass* cls = command->GetPackedClass();
  const auto& commandObject = *command;
  // The exact type is compared because a derived command inherits GetPackedClass, but would come
  // back from its words as the base class.
  if (cls && cls->Kind != 0 && typeid(commandObject) == *cls->Type)
    AddPacked(*command);
  else
    AddObject(std::move(command));
  FModified = true;
}

void TdxPDFCommandList::AddPacked(const TdxPDFCustomCommand& command) {
  const TdxPDFPackedCommandClass* cls = command.GetPackedClass();
  if (!cls || cls->Kind == 0 || typeid(command) != *cls->Type)
    throw std::logic_error("The command cannot be kept packed");
  // Zeroed, so that words Pack leaves unset have a fixed value.
  uint32_t words[TdxPDFPackedCommandClass::MaxWords] = {};
  command.Pack(words);
  AddWords(cls->Kind, words, cls->WordCount);
  FModified = true;
}

std::vector<TdxPDFCustomCommandPtr> TdxPDFCommandList::TakeAll() {
  std::vector<TdxPDFCustomCommandPtr> all;
  all.reserve(FKinds.size());
  for (TdxPDFCustomCommandPtr command : *this) all.push_back(std::move(command));
  // Comes after the loop, which still reads the storage; the vector holds its own references by
  // then.
  ClearStorage();
  return all;
}

void TdxPDFCommandList::ClearStorage() {
  FKinds.clear();
  FBlocks.clear();
  FEnd = {};
  FObjects.clear();
  FMarks.clear();
}

void TdxPDFCommandList::Insert(int index, TdxPDFCustomCommandPtr command) {
  if (!command) return;
  if (index < 0 || index > Count()) throw std::out_of_range("List index out of bounds");
  // The cost grows with the whole list, not with the distance to the end, so repeated insertion
  // into a long list is slow. An index equal to Count appends.
  std::vector<TdxPDFCustomCommandPtr> all = TakeAll();
  all.insert(all.begin() + index, std::move(command));
  for (auto& item : all) Add(std::move(item));
  FModified = true;
}

void TdxPDFCommandList::Delete(int index) {
  if (index < 0 || index >= Count()) throw std::out_of_range("List index out of bounds");
  std::vector<TdxPDFCustomCommandPtr> all = TakeAll();
  all.erase(all.begin() + index);
  for (auto& item : all) Add(std::move(item));
  FModified = true;
}

void TdxPDFCommandList::Clear() {
  ClearStorage();
  FModified = true;
}

void TdxPDFCommandList::Assign(const TdxPDFCommandList& source) {
  if (&source == this) return;
  // Words are copied, but object commands are shared, and so is a group's list inside them. The
  // source bytes are not taken over.
  FKinds = source.FKinds;
  FBlocks.clear();
  for (uint32_t block = 0; block < source.FBlocks.size(); ++block) {
    FBlocks.push_back(std::make_unique<uint32_t[]>(BlockWords(block)));
    std::copy_n(source.FBlocks[block].get(), BlockWords(block), FBlocks.back().get());
  }
  FEnd = source.FEnd;
  FObjects = source.FObjects;
  FMarks = source.FMarks;
  FModified = true;
}

int TdxPDFCommandList::GetCommandCount() const {
  // Packed commands count one each. With 10 commands, 2 of them objects, one plain and one a group
  // reporting 5, the result is 8 + 1 + 5 = 14.
  int64_t count = static_cast<int64_t>(FKinds.size() - FObjects.size());
  for (const auto& command : FObjects) count += command->GetCommandCount();
  return static_cast<int>(std::min<int64_t>(count, INT32_MAX));
}

TBytes TdxPDFCommandList::ToByteArray(IdxPDFWriterContext* context,
                                      TdxPDFResources* resources) const {
  auto* stream = new TdxPDFMemoryStream();
  TdxPDFWriter writer(stream, true);
  TReader reader(*this);
  while (const TdxPDFCustomCommand* command = reader.Next()) {
    command->Write(writer, context, resources);
    writer.WriteLineFeed();
  }
  return stream->Data();
}

TBytes TdxPDFCommandList::ToByteArray(IdxPDFWriterContext* context) const {
  RefPtr<TdxPDFResources> resources = TdxPDFObject::Create<TdxPDFResources>(nullptr);
  return ToByteArray(context, resources.get());
}

void TdxPDFCommandList::SetSourceData(TBytes data) {
  FSourceData = std::move(data);
  FHasSourceData = true;
  FSourceKept = true;
  // Call this after the commands are added, since Add sets the modified flag again.
  MarkUnchanged(0);
}

void TdxPDFCommandList::SetSourceNotKept() {
  FSourceData.clear();
  // Set although no bytes are held: without it IsModified would report true for a list just read.
  FHasSourceData = true;
  FSourceKept = false;
  MarkUnchanged(0);
}

void TdxPDFCommandList::MarkUnchanged(int level) {
  FModified = false;
  // Bounds the recursion. IsModified stops at the same depth, so it does not consult a list that
  // was not reset here.
  if (level >= TdxPDFDocumentLimits::MaxContentGroupNesting) return;
  for (const auto& command : FObjects)
    if (TdxPDFCommandList* list = command->GetCommandList()) list->MarkUnchanged(level + 1);
}

bool TdxPDFCommandList::IsModified() const {
  return !FHasSourceData || IsModified(0);
}

bool TdxPDFCommandList::IsModified(int level) const {
  if (FModified) return true;
  if (level >= TdxPDFDocumentLimits::MaxContentGroupNesting) return false;
  for (const auto& command : FObjects)
    if (TdxPDFCommandList* list = command->GetCommandList(); list && list->IsModified(level + 1))
      return true;
  return false;
}

TBytes TdxPDFCommandList::GetContentData(IdxPDFWriterContext* context,
                                         TdxPDFResources* resources) const {
  // FSourceKept is tested separately because an unchanged list may have dropped its bytes, and
  // would otherwise be saved as empty.
  if (FSourceKept && KeepsSourceData(context)) return FSourceData;
  return ToByteArray(context, resources);
}

bool TdxPDFCommandList::KeepsSourceData(IdxPDFWriterContext* context) const {
  // A copy into another document may rename resources: its content is written again.
  return !IsModified() && (!context || context->CanInheritPageAttributes());
}

void TdxPDFCommandList::WriteTo(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary,
                                TdxPDFResources* resources) const {
  dictionary.SetStreamData(GetContentData(helper.Context(), resources), true, true);
}

TdxPDFCommandList* TdxPDFCommandList::PublishOnce(std::atomic<TdxPDFCommandList*>& slot,
                                                  RefPtr<TdxPDFCommandList> commands) {
  TdxPDFCommandList* expected = nullptr;
  TdxPDFCommandList* list = commands.get();
  // On failure expected receives the list already in the slot, and the losing list is released
  // with the commands argument. The returned pointer carries no reference of its own.
  if (slot.compare_exchange_strong(expected, list, std::memory_order_acq_rel)) {
    commands.detach();  // the slot holds the reference now
    return list;
  }
  return expected;
}
