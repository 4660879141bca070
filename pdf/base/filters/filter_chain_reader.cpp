#include "pdf/base/filters/filter_chain_reader.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "pdf/base/filters/ascii_filters.h"
#include "pdf/base/filters/custom_stream_filter.h"
#include "pdf/base/filters/flate_lzw_filters.h"
#include "pdf/base/filters/inflater.h"
#include "pdf/base/filters/run_length_filter.h"
#include "pdf/base/utils/pdf_utils.h"

namespace {

// What one filter pulls at a time from the filter before it.
constexpr size_t kStepSize = 64 << 10;

// The bytes a filter decodes: the stream's data for the first filter, else
// a buffer the chain fills a step at a time from the filter before it.
class TInput {
 public:
  TInput(TByteSpan data, bool fromPrevious) : FFromPrevious(fromPrevious) {
    if (!FFromPrevious) FData = data;
  }

  // The bytes not yet taken; empty when starved or at the end.
  TByteSpan Peek() const { return FData.subspan(FPosition); }
  void Take(size_t count) { FPosition += count; }
  // Taken to the end of a step while the filter before has more.
  bool Starved() const { return FFromPrevious && !FPreviousEnded && FPosition == FData.size(); }
  // Whether nothing is left to take, now or later.
  bool AtEnd() const { return Peek().empty() && !Starved(); }

  // The room of the step being filled.
  std::span<uint8_t> Room() {
    FBuffer.resize(kStepSize);
    return std::span<uint8_t>(FBuffer).subspan(FFilled);
  }
  // Counts what the filter before gave into the room; true once the step is
  // whole or that filter ended, when the step is what Peek gives.
  bool Fill(size_t count, bool previousEnded) {
    FFilled += count;
    if (FFilled < FBuffer.size() && !previousEnded) return false;
    FData = TByteSpan(FBuffer.data(), FFilled);
    FPosition = 0;
    FPreviousEnded = FFilled < FBuffer.size();
    FFilled = 0;
    return true;
  }

 private:
  TByteSpan FData;
  size_t FPosition = 0;
  bool FFromPrevious;
  TBytes FBuffer;
  size_t FFilled = 0;
  bool FPreviousEnded = false;
};

}  // namespace

// One filter of the chain. Each counts what it gives against the decode
// budget, as its whole decode does. A stage never calls the one before it:
// with its input starved it returns, and the chain refills that input, so a
// chain of any length costs no native recursion.
class TdxPDFFilterChainReader::TStage {
 public:
  explicit TStage(TInput input) : FInput(std::move(input)) {}
  virtual ~TStage() = default;

  // Fills the room until it is full, the output ended or the input starved.
  size_t Read(std::span<uint8_t> room) {
    size_t given = 0;
    while (given < room.size() && !FEnded) {
      const size_t produced = Produce(room.subspan(given));
      given += produced;
      if (produced == 0 && FInput.Starved()) break;
    }
    FGiven += static_cast<int64_t>(given);
    if (FBudgeted) TdxPDFFilterLimits::CheckSize(FGiven);
    return given;
  }
  bool Ended() const { return FEnded; }
  TInput& Input() { return FInput; }

 protected:
  // Gives some bytes into the room; none having set FEnded, or none with the
  // input starved.
  virtual size_t Produce(std::span<uint8_t> room) = 0;

  TInput FInput;
  bool FEnded = false;
  // Data passed on unchanged is not a decode's output.
  bool FBudgeted = true;

 private:
  int64_t FGiven = 0;
};

namespace {

using TStage = TdxPDFFilterChainReader::TStage;

class TPassStage : public TStage {
 public:
  explicit TPassStage(TInput input) : TStage(std::move(input)) { FBudgeted = false; }

 protected:
  size_t Produce(std::span<uint8_t> room) override {
    if (FInput.Starved()) return 0;
    TByteSpan data = FInput.Peek();
    const size_t count = std::min(room.size(), data.size());
    if (count == 0) FEnded = true;
    std::copy_n(data.begin(), count, room.begin());
    FInput.Take(count);
    return count;
  }
};

// Inflates as the whole decode does: a bad header gives nothing; damage, a
// wrong checksum or data that stops end the output, keeping what came before.
class TInflateStage : public TStage {
 public:
  explicit TInflateStage(TInput input) : TStage(std::move(input)) {}
  ~TInflateStage() override {
    if (FStarted) inflateEnd(&FStream);
  }

 protected:
  size_t Produce(std::span<uint8_t> room) override {
    if (FInput.Starved()) return 0;
    if (!FStarted) {
      TByteSpan head = FInput.Peek();
      if (head.size() <= 2 || !TdxPDFInflater::IsZlibHeader(head[0], head[1]) ||
          !TdxPDFInflater::Start(FStream)) {
        FEnded = true;
        return 0;
      }
      FStarted = true;
      FInput.Take(TdxPDFInflater::HeaderSize);
    }
    TByteSpan data = FInput.Peek();
    constexpr size_t kMaxChunk = std::numeric_limits<uInt>::max();
    FStream.next_in = const_cast<Bytef*>(data.data());
    FStream.avail_in = static_cast<uInt>(std::min(data.size(), kMaxChunk));
    FStream.next_out = room.data();
    FStream.avail_out = static_cast<uInt>(std::min(room.size(), kMaxChunk));
    const uInt inBefore = FStream.avail_in, outBefore = FStream.avail_out;
    const int result = inflate(&FStream, Z_NO_FLUSH);
    FInput.Take(inBefore - FStream.avail_in);
    const size_t produced = outBefore - FStream.avail_out;
    const bool progress = inBefore != FStream.avail_in || produced > 0;
    if (result == Z_STREAM_END || (result != Z_OK && result != Z_BUF_ERROR) || !progress ||
        (FStream.avail_out != 0 && FInput.AtEnd()))
      FEnded = true;
    return produced;
  }

 private:
  z_stream FStream{};
  bool FStarted = false;
};

// A filter that decodes into a buffer of its own a step at a time, from
// which the room is filled.
class TBufferedStage : public TStage {
 protected:
  explicit TBufferedStage(TInput input) : TStage(std::move(input)) {}

  size_t Produce(std::span<uint8_t> room) override {
    if (FPosition == FOutput.size()) {
      FEarlier += static_cast<int64_t>(FOutput.size());
      FOutput.clear();
      FPosition = 0;
      while (FOutput.empty() && !FDone) {
        if (FInput.Starved()) return 0;
        Decode();
      }
      if (FOutput.empty()) {
        FEnded = true;
        return 0;
      }
    }
    const size_t count = std::min(room.size(), FOutput.size() - FPosition);
    std::copy_n(FOutput.begin() + static_cast<std::ptrdiff_t>(FPosition), count, room.begin());
    FPosition += count;
    return count;
  }
  // Decodes some input into FOutput; sets FDone at the end of the output.
  virtual void Decode() = 0;
  // Checks the budget as the filters' whole decodes do (which grow their
  // output by it; hexadecimal never outgrows its input, nor checks).
  void CheckGrowth(size_t more) {
    TdxPDFFilterLimits::CheckSize(FEarlier + static_cast<int64_t>(FOutput.size() + more));
  }

  TBytes FOutput;
  bool FDone = false;

 private:
  size_t FPosition = 0;
  int64_t FEarlier = 0;
};

bool IsSkippedSpace(uint8_t b) {
  return b == 0 || b == 9 || b == 10 || b == 12 || b == 13 || b == 32;
}

class THexStage : public TBufferedStage {
 public:
  explicit THexStage(TInput input) : TBufferedStage(std::move(input)) { FBudgeted = false; }

 protected:
  void Decode() override {
    TByteSpan data = FInput.Peek();
    size_t i = 0;
    for (; i < data.size() && !FDone; ++i) {
      const uint8_t b = data[i];
      if (IsSkippedSpace(b)) continue;
      const int digit = b >= '0' && b <= '9'   ? b - '0'
                        : b >= 'A' && b <= 'F' ? b - 'A' + 10
                        : b >= 'a' && b <= 'f' ? b - 'a' + 10
                                               : -1;
      if (digit < 0) {
        if (b == '>' && FPending >= 0) FOutput.push_back(static_cast<uint8_t>(FPending << 4));
        FDone = true;
      } else if (FPending < 0) {
        FPending = digit;
      } else {
        FOutput.push_back(static_cast<uint8_t>(FPending << 4 | digit));
        FPending = -1;
      }
    }
    FInput.Take(i);
    if (data.empty()) {
      // Data that simply ends is read as if ">" followed.
      if (FPending >= 0) FOutput.push_back(static_cast<uint8_t>(FPending << 4));
      FDone = true;
    }
  }

 private:
  int FPending = -1;
};

class TBase85Stage : public TBufferedStage {
 public:
  explicit TBase85Stage(TInput input) : TBufferedStage(std::move(input)) { FBudgeted = false; }

 protected:
  void Decode() override {
    TByteSpan data = FInput.Peek();
    if (data.empty()) {
      // "~" must be followed by ">".
      if (FTilde) TdxPDFUtils::Abort();
      Flush(true);
      FDone = true;
      return;
    }
    size_t i = 0;
    for (; i < data.size() && !FDone; ++i) {
      const uint8_t b = data[i];
      if (IsSkippedSpace(b)) continue;
      if (FTilde) {
        if (b != '>') TdxPDFUtils::Abort();
        Flush(true);
        FDone = true;
      } else if (b == 'z') {
        if (FCount == 0) {
          CheckGrowth(4);
          FOutput.insert(FOutput.end(), 4, 0);
        }
      } else if (b == '~') {
        FTilde = true;
      } else if (b >= '!' && b <= 'u') {
        FGroup[FCount++] = b;
        if (FCount == 5) Flush(false);
      }
    }
    FInput.Take(i);
  }

 private:
  void Flush(bool partial) {
    if (FCount == 0) return;
    for (int i = FCount; i < 5; ++i) FGroup[i] = 'u';
    int64_t value = 0;
    for (uint8_t digit : FGroup) value = value * 85 + (digit - 33);
    value = std::min<int64_t>(value, 4294967295);
    const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                              static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    const int count = partial ? std::max(FCount - 1, 1) : 4;
    CheckGrowth(static_cast<size_t>(count));
    FOutput.insert(FOutput.end(), bytes, bytes + count);
    FCount = 0;
  }

  uint8_t FGroup[5] = {};
  int FCount = 0;
  bool FTilde = false;
};

class TRunLengthStage : public TBufferedStage {
 public:
  explicit TRunLengthStage(TInput input) : TBufferedStage(std::move(input)) { FBudgeted = false; }

 protected:
  void Decode() override {
    while (!FDone && FOutput.size() < kStepSize) {
      TByteSpan data = FInput.Peek();
      if (data.empty()) {
        if (FInput.Starved()) return;
        // A run cut short by the end of the data keeps what it has.
        FDone = true;
      } else if (FLiteral > 0) {
        const size_t count = std::min(FLiteral, data.size());
        CheckGrowth(count);
        FOutput.insert(FOutput.end(), data.begin(),
                       data.begin() + static_cast<std::ptrdiff_t>(count));
        FLiteral -= count;
        FInput.Take(count);
      } else if (FRepeat > 0) {
        CheckGrowth(FRepeat);
        FOutput.insert(FOutput.end(), FRepeat, data[0]);
        FRepeat = 0;
        FInput.Take(1);
      } else {
        const int length = data[0];
        FInput.Take(1);
        if (length == 128)
          FDone = true;
        else if (length < 128)
          FLiteral = static_cast<size_t>(length) + 1;
        else
          FRepeat = static_cast<size_t>(257 - length);
      }
    }
  }

 private:
  size_t FLiteral = 0;
  size_t FRepeat = 0;
};

// LZW with codes of 9 to 12 bits, as the whole decoder reads them.
class TLZWStage : public TBufferedStage {
 public:
  TLZWStage(TInput input, bool earlyChange)
      : TBufferedStage(std::move(input)), FEarlyChange(earlyChange) {
    for (int i = 0; i < kClear; ++i) {
      FSuffix[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
      FFirst[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
      FLength[static_cast<size_t>(i)] = 1;
    }
  }

 protected:
  void Decode() override {
    while (FOutput.size() < kStepSize && !FDone) {
      while (FBitCount < FCodeLength) {
        TByteSpan data = FInput.Peek();
        if (data.empty()) {
          // A code cut by the end counts as the end code.
          if (!FInput.Starved()) FDone = true;
          return;
        }
        FBits = FBits << 8 | data[0];
        FInput.Take(1);
        FBitCount += 8;
      }
      const int code =
          static_cast<int>((FBits >> (FBitCount - FCodeLength)) & ((1u << FCodeLength) - 1));
      FBitCount -= FCodeLength;
      if (code == kClear) {
        FCodeLength = 9;
        FMaxEntry = 511;
        FNext = kEnd + 1;
        FPrevious = -1;
        continue;
      }
      if (code == kEnd) {
        FDone = true;
        return;
      }
      int stringCode = code;
      bool defining = false;
      if (code >= FNext) {
        // Only the code being defined may follow; anything else has no string.
        if (code != FNext || FPrevious < 0) {
          FDone = true;
          return;
        }
        stringCode = FPrevious;
        defining = true;
      }
      const size_t length = FLength[static_cast<size_t>(stringCode)];
      const size_t start = FOutput.size();
      FOutput.resize(start + length + (defining ? 1 : 0));
      size_t at = start + length;
      for (int c = stringCode;;) {
        FOutput[--at] = FSuffix[static_cast<size_t>(c)];
        if (c < kClear) break;
        c = FPrefix[static_cast<size_t>(c)];
      }
      const uint8_t first = FFirst[static_cast<size_t>(stringCode)];
      if (defining) FOutput.back() = first;
      if (FPrevious >= 0 && FNext < kTableSize) {
        if (!FEarlyChange) GrowWidth();
        const size_t entry = static_cast<size_t>(FNext);
        FPrefix[entry] = static_cast<uint16_t>(FPrevious);
        FSuffix[entry] = first;
        FFirst[entry] = FFirst[static_cast<size_t>(FPrevious)];
        FLength[entry] = static_cast<uint16_t>(FLength[static_cast<size_t>(FPrevious)] + 1);
        ++FNext;
        if (FEarlyChange) GrowWidth();
      }
      FPrevious = code;
    }
  }

 private:
  static constexpr int kClear = 256, kEnd = 257, kTableSize = 4096;

  void GrowWidth() {
    if (FNext == FMaxEntry && FCodeLength < 12) {
      ++FCodeLength;
      FMaxEntry = FMaxEntry * 2 + 1;
    }
  }

  bool FEarlyChange;
  std::vector<uint16_t> FPrefix = std::vector<uint16_t>(kTableSize);
  std::vector<uint8_t> FSuffix = std::vector<uint8_t>(kTableSize);
  std::vector<uint8_t> FFirst = std::vector<uint8_t>(kTableSize);
  std::vector<uint16_t> FLength = std::vector<uint16_t>(kTableSize);
  int FCodeLength = 9;
  int FMaxEntry = 511;
  int FNext = kEnd + 1;
  int FPrevious = -1;
  uint32_t FBits = 0;
  int FBitCount = 0;
};

// The stage that decodes as the filter does, or null when it cannot in pieces.
std::unique_ptr<TStage> CreateStage(TdxPDFCustomStreamFilter* filter, TInput input) {
  if (!filter->ParametersValid()) return nullptr;
  if (auto* dictionary = dynamic_cast<TdxPDFFlateLZWDecodeFilter*>(filter)) {
    if (dictionary->Predictor() != 1) return nullptr;
    if (dynamic_cast<TdxPDFFlateDecodeFilter*>(filter))
      return std::make_unique<TInflateStage>(std::move(input));
    if (auto* lzw = dynamic_cast<TdxPDFLZWDecodeFilter*>(filter))
      return std::make_unique<TLZWStage>(std::move(input), lzw->EarlyChange());
    return nullptr;
  }
  if (dynamic_cast<TdxPDFASCIIHexDecodeFilter*>(filter))
    return std::make_unique<THexStage>(std::move(input));
  if (dynamic_cast<TdxPDFASCII85DecodeFilter*>(filter))
    return std::make_unique<TBase85Stage>(std::move(input));
  if (dynamic_cast<TdxPDFRunLengthDecodeFilter*>(filter))
    return std::make_unique<TRunLengthStage>(std::move(input));
  if (dynamic_cast<TdxPDFUnknownStreamFilter*>(filter))
    return std::make_unique<TPassStage>(std::move(input));
  return nullptr;
}

}  // namespace

TdxPDFFilterChainReader::TdxPDFFilterChainReader(TSharedBytes data,
                                                 std::vector<std::unique_ptr<TStage>> stages)
    : FData(std::move(data)), FStages(std::move(stages)) {}

TdxPDFFilterChainReader::~TdxPDFFilterChainReader() = default;

std::unique_ptr<TdxPDFFilterChainReader> TdxPDFFilterChainReader::Create(
    const TdxPDFStreamFilters& filters, TSharedBytes data) {
  std::vector<std::unique_ptr<TStage>> stages;
  if (filters.Count() == 0)
    stages.push_back(std::make_unique<TPassStage>(TInput(data.Span(), false)));
  for (const auto& filter : filters.Items()) {
    std::unique_ptr<TStage> stage = CreateStage(filter.get(), TInput(data.Span(), !stages.empty()));
    if (!stage) return nullptr;
    stages.push_back(std::move(stage));
  }
  return std::unique_ptr<TdxPDFFilterChainReader>(
      new TdxPDFFilterChainReader(std::move(data), std::move(stages)));
}

size_t TdxPDFFilterChainReader::Read(std::span<uint8_t> room) {
  TStage& last = *FStages.back();
  size_t given = 0;
  while (true) {
    given += last.Read(room.subspan(given));
    if (given == room.size() || last.Ended()) return given;
    Refill(FStages.size() - 1);
  }
}

void TdxPDFFilterChainReader::Refill(size_t index) {
  // A loop over the stages, not a call of one stage by the next: the step of
  // stage `at` is filled by the one before it, which first has its own step
  // filled when it is starved too. The first stage reads the data and never starves.
  size_t at = index;
  while (true) {
    TStage& previous = *FStages[at - 1];
    TInput& input = FStages[at]->Input();
    const size_t got = previous.Read(input.Room());
    if (!input.Fill(got, previous.Ended())) {
      --at;
    } else if (at == index) {
      return;
    } else {
      ++at;
    }
  }
}

int64_t TdxPDFFilterChainReader::Count(int64_t limit) {
  TBytes room(kStepSize);
  int64_t counted = 0;
  while (counted <= limit) {
    const size_t got = Read(room);
    counted += static_cast<int64_t>(got);
    if (got < room.size()) break;
  }
  return counted;
}
