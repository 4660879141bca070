#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "pdf/base/objects/pdf_stream.h"
#include "platform/bytes.h"
#include "platform/shared_bytes.h"

class TdxPDFFilterChainReader;
class TdxPDFStreamFilters;

// The decoded data of content streams in order, each followed by one space
// (unless asked for the data alone), read a bounded chunk at a time: content
// near the decode budget is never held whole. A stream whose filters all
// decode in pieces is decoded as it is read (counted to its end first once
// large, so that one past the budget or failing later gives nothing, as its
// whole decode does); other streams are decoded whole. The streams together
// give no more than one stream may: a stream that would reach the budget
// ends the data, as does the budget reached.
class TdxPDFContentDataChunks {
 public:
  explicit TdxPDFContentDataChunks(std::vector<RefPtr<TdxPDFStream>> streams,
                                   bool separated = true);
  ~TdxPDFContentDataChunks();
  TdxPDFContentDataChunks(const TdxPDFContentDataChunks&) = delete;
  TdxPDFContentDataChunks& operator=(const TdxPDFContentDataChunks&) = delete;

  // Appends the next bytes, at most size of them; false, having appended
  // nothing, at the end.
  bool Read(TBytes& data, size_t size);
  // Every byte up to the end (the data's whole, for tests and small content).
  TBytes ReadAll();

 private:
  // Opens the next stream; false at the end of the data.
  bool OpenNext();
  // The stream's size when it decodes in pieces, its head held and the rest
  // left to the reader; -1 when its filters cannot.
  int64_t OpenReader(TdxPDFStream* stream, const TdxPDFStreamFilters& filters);

  std::vector<RefPtr<TdxPDFStream>> FStreams;
  size_t FNext = 0;
  int64_t FGiven = 0;
  bool FEnded = false;
  bool FSeparated = true;
  // The open stream: decoded bytes held (FHeld from FHeldOffset), then, for
  // a large one decoded in pieces, what its reader still gives; then its space.
  TBytes FHeld;
  size_t FHeldOffset = 0;
  std::unique_ptr<TdxPDFFilterChainReader> FReader;
  int64_t FReaderRest = 0;
  bool FSpacePending = false;
};
