#include "pdf/base/filters/content_data_chunks.h"

#include <algorithm>

#include "pdf/base/filters/custom_stream_filter.h"
#include "pdf/base/filters/filter_chain_reader.h"
#include "pdf/base/utils/base_limits.h"
#include "pdf/base/utils/pdf_exceptions.h"

TdxPDFContentDataChunks::TdxPDFContentDataChunks(std::vector<RefPtr<TdxPDFStream>> streams,
                                                 bool separated)
    : FStreams(std::move(streams)), FSeparated(separated) {}

TdxPDFContentDataChunks::~TdxPDFContentDataChunks() = default;

int64_t TdxPDFContentDataChunks::OpenReader(TdxPDFStream* stream,
                                            const TdxPDFStreamFilters& filters) {
  const TSharedBytes data = stream->DecryptedData();
  std::unique_ptr<TdxPDFFilterChainReader> reader = TdxPDFFilterChainReader::Create(filters, data);
  if (!reader) return -1;
  const int64_t budget = TdxPDFBaseLimits::MaxDecodedSize;
  try {
    // The first part is held, as the whole decode holds it before it counts.
    const size_t head =
        static_cast<size_t>(std::max<int64_t>(TdxPDFBaseLimits::DecodeCountAheadSize, 1));
    size_t produced = 0;
    bool ended = false;
    while (!ended && produced < head) {
      FHeld.resize(std::min(head, std::max<size_t>(FHeld.size() * 2, 64 << 10)));
      const size_t room = FHeld.size() - produced;
      const size_t got = reader->Read(std::span<uint8_t>(FHeld.data() + produced, room));
      produced += got;
      ended = got < room;
    }
    FHeld.resize(produced);
    if (ended) {
      // A list keeps these bytes: no room to spare but the byte of the space a
      // page's streams end with (appended to an exact fit, they would double).
      if (FHeld.capacity() > produced + produced / 8 + 4096) {
        TBytes fitted;
        fitted.reserve(produced + 1);
        fitted.assign(FHeld.begin(), FHeld.end());
        FHeld.swap(fitted);
      }
      return static_cast<int64_t>(produced);
    }
    // The rest is counted on a reader of its own: past the budget, or failing
    // anywhere, the stream gives nothing, as its whole decode does.
    const int64_t size = TdxPDFFilterChainReader::Create(filters, data)->Count(budget);
    if (size > budget || size < static_cast<int64_t>(produced)) {
      FHeld.clear();
      return 0;
    }
    FReaderRest = size - static_cast<int64_t>(produced);
    FReader = std::move(reader);
    return size;
  } catch (const EdxPDFAbortException&) {
    FHeld.clear();
    return 0;
  }
}

bool TdxPDFContentDataChunks::OpenNext() {
  FHeld.clear();
  FHeldOffset = 0;
  FReader.reset();
  FReaderRest = 0;
  const int64_t budget = TdxPDFBaseLimits::MaxDecodedSize;
  if (FEnded || FNext >= FStreams.size() || FGiven >= budget) {
    FEnded = true;
    return false;
  }
  TdxPDFStream* stream = FStreams[FNext++].get();
  TdxPDFStreamFilters filters = TdxPDFStreamFilters::Create(stream->Dictionary());
  int64_t size = OpenReader(stream, filters);
  if (size < 0) {
    FHeld = stream->UncompressData(filters, true);
    size = static_cast<int64_t>(FHeld.size());
  }
  if (FGiven + size >= budget) {
    FHeld.clear();
    FReader.reset();
    FEnded = true;
    return false;
  }
  FSpacePending = FSeparated;
  return true;
}

bool TdxPDFContentDataChunks::Read(TBytes& data, size_t size) {
  size_t appended = 0;
  while (appended < size) {
    if (FHeldOffset < FHeld.size()) {
      // A whole stream into empty data is handed over, not copied.
      if (data.empty() && FHeldOffset == 0 && FHeld.size() <= size) {
        data.swap(FHeld);
        FHeld.clear();
        appended = data.size();
        FGiven += static_cast<int64_t>(appended);
        continue;
      }
      const size_t count = std::min(size - appended, FHeld.size() - FHeldOffset);
      data.insert(data.end(), FHeld.begin() + static_cast<std::ptrdiff_t>(FHeldOffset),
                  FHeld.begin() + static_cast<std::ptrdiff_t>(FHeldOffset + count));
      FHeldOffset += count;
      appended += count;
      FGiven += static_cast<int64_t>(count);
      continue;
    }
    if (FReader && FReaderRest > 0) {
      const size_t count = std::min(size - appended, static_cast<size_t>(FReaderRest));
      const size_t at = data.size();
      // Room for the space too: a whole read does not double its last step.
      if (data.capacity() < at + count + 1) data.reserve(at + count + 1);
      data.resize(at + count);
      size_t got = 0;
      try {
        got = FReader->Read(std::span<uint8_t>(data.data() + at, count));
      } catch (const EdxPDFAbortException&) {
        // Counted whole before: the same decode does not fail the second time.
      }
      data.resize(at + got);
      appended += got;
      FGiven += static_cast<int64_t>(got);
      FReaderRest = got ? FReaderRest - static_cast<int64_t>(got) : 0;
      continue;
    }
    if (FSpacePending) {
      data.push_back(' ');
      FSpacePending = false;
      ++appended;
      ++FGiven;
      continue;
    }
    if (!OpenNext()) break;
  }
  return appended > 0;
}

TBytes TdxPDFContentDataChunks::ReadAll() {
  TBytes data;
  while (Read(data, SIZE_MAX - data.size())) {
  }
  return data;
}
