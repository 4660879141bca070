#include "pdf/document/resources/command_list.h"

#include <stdexcept>

#include "pdf/base/writer/custom_stream.h"
#include "pdf/base/writer/pdf_writer.h"
#include "pdf/document/resources/resources.h"
#include "pdf/document/writer/writer_context.h"
#include "pdf/document/writer/writer_dictionary.h"
#include "pdf/document/writer/writer_helper.h"

TdxPDFCustomCommand* TdxPDFCommandList::GetItem(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return FItems[static_cast<size_t>(index)].get();
}

void TdxPDFCommandList::Add(TdxPDFCustomCommandPtr command) {
  if (!command) return;
  FItems.push_back(std::move(command));
  FModified = true;
}

void TdxPDFCommandList::Insert(int index, TdxPDFCustomCommandPtr command) {
  if (!command) return;
  if (index < 0 || index > Count()) throw std::out_of_range("List index out of bounds");
  FItems.insert(FItems.begin() + index, std::move(command));
  FModified = true;
}

void TdxPDFCommandList::Delete(int index) {
  if (index < 0 || index >= Count()) throw std::out_of_range("List index out of bounds");
  FItems.erase(FItems.begin() + index);
  FModified = true;
}

void TdxPDFCommandList::Clear() {
  FItems.clear();
  FModified = true;
}

void TdxPDFCommandList::Assign(const TdxPDFCommandList& source) {
  if (&source == this) return;
  FItems = source.FItems;
  FModified = true;
}

int TdxPDFCommandList::GetCommandCount() const {
  int64_t count = 0;
  for (const auto& command : FItems) count += command->GetCommandCount();
  return static_cast<int>(std::min<int64_t>(count, INT32_MAX));
}

TBytes TdxPDFCommandList::ToByteArray(IdxPDFWriterContext* context,
                                      TdxPDFResources* resources) const {
  auto* stream = new TdxPDFMemoryStream();
  TdxPDFWriter writer(stream, true);
  for (const auto& command : FItems) {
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
  MarkUnchanged(0);
}

void TdxPDFCommandList::SetSourceNotKept() {
  FSourceData.clear();
  FHasSourceData = true;
  FSourceKept = false;
  MarkUnchanged(0);
}

void TdxPDFCommandList::MarkUnchanged(int level) {
  FModified = false;
  if (level >= MaxNestingLevel) return;
  for (const auto& command : FItems)
    if (TdxPDFCommandList* list = command->GetCommandList()) list->MarkUnchanged(level + 1);
}

bool TdxPDFCommandList::IsModified() const {
  return !FHasSourceData || IsModified(0);
}

bool TdxPDFCommandList::IsModified(int level) const {
  if (FModified) return true;
  if (level >= MaxNestingLevel) return false;
  for (const auto& command : FItems)
    if (TdxPDFCommandList* list = command->GetCommandList(); list && list->IsModified(level + 1))
      return true;
  return false;
}

TBytes TdxPDFCommandList::GetContentData(IdxPDFWriterContext* context,
                                         TdxPDFResources* resources) const {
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
  if (slot.compare_exchange_strong(expected, list, std::memory_order_acq_rel)) {
    commands.detach();  // the slot holds the reference now
    return list;
  }
  return expected;
}
