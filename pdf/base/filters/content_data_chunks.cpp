#include "pdf/base/filters/content_data_chunks.h"

#include <algorithm>

#include "pdf/base/filters/custom_stream_filter.h"
#include "pdf/base/filters/flate_lzw_filters.h"
#include "pdf/base/filters/inflater.h"
#include "pdf/base/utils/pdf_limits.h"

TdxPDFContentDataChunks::TdxPDFContentDataChunks(std::vector<RefPtr<TdxPDFStream>> streams)
    : FStreams(std::move(streams)) {}

TdxPDFContentDataChunks::~TdxPDFContentDataChunks() = default;

bool TdxPDFContentDataChunks::OpenNext() {
  FHeld.clear();
  FHeldOffset = 0;
  FInflater.reset();
  FCompressed = {};
  FInflaterRest = 0;
  const int64_t budget = TdxPDFLimits::MaxDecodedSize;
  if (FEnded || FNext >= FStreams.size() || FGiven >= budget) {
    FEnded = true;
    return false;
  }
  TdxPDFStream* stream = FStreams[FNext++].get();
  TdxPDFStreamFilters filters = TdxPDFStreamFilters::Create(stream->Dictionary());
  auto* flate = filters.Count() == 1 ? dynamic_cast<TdxPDFFlateDecodeFilter*>(filters[0]) : nullptr;
  int64_t size = -1;
  if (flate && flate->ParametersValid() && flate->Predictor() == 1) {
    FCompressed = stream->DecryptedData();
    auto inflater = std::make_unique<TdxPDFInflater>(FCompressed.Span());
    // The first part is held, as the whole decode holds it before it counts.
    const size_t head = static_cast<size_t>(TdxPDFLimits::DecodeCountAheadSize);
    size_t produced = 0;
    while (!inflater->Ended() && produced < head) {
      if (produced == FHeld.size())
        FHeld.resize(std::min(head, std::max<size_t>(FHeld.size() * 2, 64 << 10)));
      produced +=
          inflater->Fill(std::span<uint8_t>(FHeld.data() + produced, FHeld.size() - produced));
    }
    FHeld.resize(produced);
    if (inflater->Ended()) {
      size = static_cast<int64_t>(produced);
    } else if (const int64_t rest = inflater->CountRest(budget); rest >= 0) {
      // Past the budget the whole decode fails: the stream gives nothing.
      if (static_cast<int64_t>(produced) + rest > budget) {
        FHeld.clear();
        size = 0;
      } else {
        size = static_cast<int64_t>(produced) + rest;
        FInflaterRest = rest;
        FInflater = std::move(inflater);
      }
    } else {
      FHeld.clear();
      FCompressed = {};
    }
  }
  if (size < 0) {
    FHeld = stream->UncompressData(filters, true);
    size = static_cast<int64_t>(FHeld.size());
  }
  if (FGiven + size >= budget) {
    FHeld.clear();
    FInflater.reset();
    FEnded = true;
    return false;
  }
  FSpacePending = true;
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
    if (FInflater && FInflaterRest > 0) {
      const size_t count = std::min(size - appended, static_cast<size_t>(FInflaterRest));
      const size_t at = data.size();
      // Room for the space too: a whole read does not double its last step.
      if (data.capacity() < at + count + 1) data.reserve(at + count + 1);
      data.resize(at + count);
      const size_t got = FInflater->Fill(std::span<uint8_t>(data.data() + at, count));
      data.resize(at + got);
      appended += got;
      FGiven += static_cast<int64_t>(got);
      FInflaterRest = got ? FInflaterRest - static_cast<int64_t>(got) : 0;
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
