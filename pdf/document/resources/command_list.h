#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "pdf/base/objects/referenced_object.h"
#include "pdf/base/utils/pdf_limits.h"
#include "pdf/document/resources/custom_command.h"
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
class TdxPDFCommandList : public TdxPDFReferencedObject {
 public:
  // Groups nest no deeper than this; the parser opens no deeper ones.
  static constexpr int MaxNestingLevel = TdxPDFLimits::MaxContentGroupNesting;

  int Count() const { return static_cast<int>(FItems.size()); }
  bool IsEmpty() const { return FItems.empty(); }
  // Null outside 0 .. Count-1.
  TdxPDFCustomCommand* GetItem(int index) const;
  TdxPDFCustomCommand* operator[](int index) const { return GetItem(index); }
  const std::vector<TdxPDFCustomCommandPtr>& Items() const { return FItems; }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

  // Changes; each makes the list modified. Null commands are ignored.
  void Add(TdxPDFCustomCommandPtr command);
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
  void MarkUnchanged(int level);
  bool IsModified(int level) const;

  std::vector<TdxPDFCustomCommandPtr> FItems;
  TBytes FSourceData;
  bool FHasSourceData = false;
  bool FSourceKept = false;
  bool FModified = false;
};

using TdxPDFCommandListPtr = RefPtr<TdxPDFCommandList>;
