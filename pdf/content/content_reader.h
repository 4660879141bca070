#pragma once

#include "pdf/base/objects/referenced_object.h"
#include "platform/bytes.h"

class TdxPDFCommandList;
class TdxPDFCustomRepository;
class TdxPDFPage;
class TdxPDFPageData;
class TdxPDFResources;
class TdxPDFStream;
class TdxPDFTilingPattern;
class TdxPDFXForm;

// Reading content into command lists: the parse of the content library seen
// from the owners of content (pages, forms, tiling patterns). A list read
// here keeps its source bytes, which a save writes back while the list is
// unchanged.
class TdxPDFContentReader {
 public:
  // Parses the bytes into the list (appended) and records them as its source.
  static void Read(TdxPDFCommandList& list, const TBytes& data, TdxPDFCustomRepository* repository,
                   TdxPDFResources* resources);
  // The stream's decoded data (read as a page's content is, through the
  // window once large); a null stream empties the list.
  static void ReadStream(TdxPDFCommandList& list, TdxPDFStream* stream,
                         TdxPDFCustomRepository* repository, TdxPDFResources* resources);
  // The form's commands, parsed on first use under the form's lock and
  // published complete; the caller holds them, so that content replaced
  // meanwhile does not go while it is drawn. A form without resources of its
  // own takes the given ones (the resources that list it), else new empty ones.
  static RefPtr<TdxPDFCommandList> GetFormCommands(TdxPDFXForm* form,
                                                   TdxPDFResources* fallbackResources);
  static RefPtr<TdxPDFCommandList> GetPatternCommands(TdxPDFTilingPattern* pattern);
  // The commands of the page data's content streams (appended). Content too
  // large to hold is parsed as it is decoded, and the list keeps no copy.
  static void ReadPage(TdxPDFCommandList& list, const TdxPDFPageData& data,
                       TdxPDFCustomRepository* repository, TdxPDFResources* resources);
  // The page's commands: parsed once from the data of its content streams
  // with the page's resources (own or inherited), kept in the page data
  // until ClearCommands. The caller holds them.
  static RefPtr<TdxPDFCommandList> ExtractCommands(TdxPDFPage* page, TdxPDFPageData* data);
};
