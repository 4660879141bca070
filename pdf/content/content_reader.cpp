#include "pdf/content/content_reader.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <type_traits>

#include "pdf/base/filters/content_data_chunks.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/content/command_stream_parser.h"
#include "pdf/content/content_limits.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/repository/resolved_object_table.h"
#include "pdf/document/resources/command_list.h"
#include "pdf/document/resources/resources.h"
#include "pdf/document/resources/shading_pattern.h"
#include "pdf/document/resources/xobject.h"

void TdxPDFContentReader::Read(TdxPDFCommandList& list, const TBytes& data,
                               TdxPDFCustomRepository* repository, TdxPDFResources* resources) {
  TdxPDFCommandStreamParser::Parse(repository, data, resources, list);
  list.SetSourceData(data);
}

void TdxPDFContentReader::Read(TdxPDFCommandList& list, TBytes&& data,
                               TdxPDFCustomRepository* repository, TdxPDFResources* resources) {
  TdxPDFCommandStreamParser::Parse(repository, data, resources, list);
  // The list keeps them: no room to spare.
  if (data.capacity() > data.size() + data.size() / 8 + 4096) data.shrink_to_fit();
  list.SetSourceData(std::move(data));
}

namespace {

// Whether the next bytes of content may be held (the document's content
// budget); a refusal ends the content.
using TContentCharge = std::function<bool(size_t size)>;

// The chunks' commands into the list: content that fits the window is read
// whole and kept as the list's source, as it always was; larger content is
// parsed through the window, and the list keeps no copy.
void ReadChunks(TdxPDFCommandList& list, TdxPDFContentDataChunks& chunks,
                TdxPDFCustomRepository* repository, TdxPDFResources* resources,
                const TContentCharge& charge) {
  const size_t window =
      static_cast<size_t>(std::max<int64_t>(TdxPDFContentLimits::ContentWindowSize, 1));
  TBytes head;
  while (head.size() <= window && chunks.Read(head, window + 1 - head.size())) {
  }
  if (!charge(head.size())) return;
  if (head.size() <= window) {
    TdxPDFContentReader::Read(list, std::move(head), repository, resources);
    return;
  }
  TdxPDFCommandStreamParser::Parse(
      repository, std::move(head),
      [&chunks, &charge](TBytes& bytes, size_t size) {
        const size_t before = bytes.size();
        if (!chunks.Read(bytes, size)) return false;
        if (charge(bytes.size() - before)) return true;
        bytes.resize(before);
        return false;
      },
      resources, list);
  list.SetSourceNotKept();
}

bool ChargeNothing(size_t) {
  return true;
}

}  // namespace

void TdxPDFContentReader::ReadStream(TdxPDFCommandList& list, TdxPDFStream* stream,
                                     TdxPDFCustomRepository* repository,
                                     TdxPDFResources* resources) {
  if (!stream) {
    list.Clear();
    return;
  }
  TdxPDFContentDataChunks chunks({RefPtr<TdxPDFStream>(stream)}, false);
  ReadChunks(list, chunks, repository, resources, ChargeNothing);
}

void TdxPDFContentReader::ReadPage(TdxPDFCommandList& list, const TdxPDFPageData& data,
                                   TdxPDFCustomRepository* repository, TdxPDFResources* resources) {
  TdxPDFContentDataChunks chunks(data.ContentStreams());
  ReadChunks(list, chunks, repository, resources, ChargeNothing);
}

namespace {

// The commands of a form's or tiling pattern's content, kept parsed by the
// owner: counted against the document's content budget as they are read, and
// refused (an empty list, not kept) beyond it.
template <class TOwner>
RefPtr<TdxPDFCommandList> ReadOwnedCommands(TOwner* owner) {
  if (owner->IsContentRefused()) return MakeRef<TdxPDFCommandList>();
  TdxPDFDocumentRepository* repository = owner->GetRepository();
  bool refused = false;
  int64_t charged = 0;
  auto charge = [repository, &refused, &charged](size_t size) {
    if (!refused && repository) {
      refused = !repository->ResolvedObjects().ChargeContent(static_cast<int64_t>(size));
      if (!refused) charged += static_cast<int64_t>(size);
    }
    return !refused;
  };
  std::vector<RefPtr<TdxPDFStream>> streams;
  if (owner->Stream()) streams.emplace_back(owner->Stream());
  TdxPDFContentDataChunks chunks(std::move(streams), false);
  auto commands = MakeRef<TdxPDFCommandList>();
  ReadChunks(*commands, chunks, repository, owner->Resources(), charge);
  if (refused) {
    owner->RefuseContent();
    return MakeRef<TdxPDFCommandList>();
  }
  if constexpr (std::is_same_v<TOwner, TdxPDFXForm>) owner->NoteContentCharged(charged);
  return owner->SetCommands(std::move(commands));
}

}  // namespace

RefPtr<TdxPDFCommandList> TdxPDFContentReader::GetFormCommands(TdxPDFXForm* form,
                                                               TdxPDFResources* fallbackResources) {
  if (!form) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(form->Lock());
  form->NoteCommandsAsked();
  if (TdxPDFCommandList* commands = form->Commands()) return commands;
  if (!form->Resources()) {
    // The form keeps the resources it is read with, so that the commands
    // made from them never outlive them.
    RefPtr<TdxPDFResources> resources(fallbackResources);
    if (!resources) resources = TdxPDFObject::Create<TdxPDFResources>(form);
    form->SetResources(resources.get());
  }
  return ReadOwnedCommands(form);
}

RefPtr<TdxPDFCommandList> TdxPDFContentReader::GetPatternCommands(TdxPDFTilingPattern* pattern) {
  if (!pattern) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(pattern->Lock());
  if (TdxPDFCommandList* commands = pattern->Commands()) return commands;
  return ReadOwnedCommands(pattern);
}

RefPtr<TdxPDFCommandList> TdxPDFContentReader::ExtractCommands(TdxPDFPage* page,
                                                               TdxPDFPageData* data) {
  if (!page || !data) return nullptr;
  if (TdxPDFCommandList* commands = data->Commands()) return commands;
  TdxPDFDocumentRepository* repository = page->GetRepository();
  RefPtr<TdxPDFResources> resources =
      TdxPDFRepositoryObjects::CreateResources(repository, page->GetResourcesOwner());
  if (!resources) resources = TdxPDFObject::Create<TdxPDFResources>(page);
  auto commands = MakeRef<TdxPDFCommandList>();
  ReadPage(*commands, *data, page->GetRepository(), resources.get());
  return data->SetCommands(std::move(commands), std::move(resources));
}
