/*
 * Reads a CID font's vertical metrics into a default pair and a map keyed by CID, answers lookups
 * from them and writes them back. Explicit entries win over the default, and a later entry for the
 * same CID replaces an earlier one. Malformed input ends or skips reading without raising here,
 * keeping what was already stored.
 */
#include "pdf/fonts/vertical_metrics.h"

#include <cmath>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/fonts/font_limits.h"

namespace {

// Leaves value untouched on failure, so callers must check the result before using it.
bool ReadNumber(TdxPDFDocumentRepository* repository, TdxPDFBase* object, double& value) {
  auto* number = PDFCast<TdxPDFNumericObject>(TdxPDFRepositoryObjects::Resolve(repository, object));
  if (!number || !std::isfinite(number->AsDouble())) return false;
  value = number->AsDouble();
  return true;
}

}  // namespace

void TdxPDFVerticalMetrics::Read(TdxPDFDocumentRepository* repository,
                                 TdxPDFDictionary* dictionary) {
  if (!dictionary) return;
  if (auto* dw2 = PDFCast<TdxPDFArray>(
          TdxPDFRepositoryObjects::Resolve(repository, dictionary->GetObject("DW2")));
      dw2 && dw2->Count() >= 2) {
    double vy = 0, w1 = 0;
    // Both numbers must be valid before either is stored; half a pair would mix file and built-in
    // defaults. The order is vy first, then w1, unlike the triples of /W2.
    if (ReadNumber(repository, dw2->GetElement(0), vy) &&
        ReadNumber(repository, dw2->GetElement(1), w1)) {
      FDefaultVY = vy;
      FDefaultW1 = w1;
      FHasDefault = true;
    }
  }
  auto* w2 = PDFCast<TdxPDFArray>(
      TdxPDFRepositoryObjects::Resolve(repository, dictionary->GetObject("W2")));
  if (!w2) return;
  // Every set call costs one, even for a CID out of range, so overlapping ranges cannot repeat
  // work without end. The call that uses up the budget still stores its metric, then stops the
  // whole read.
  int64_t budget = TdxPDFFontLimits::MaxVerticalMetricEntries;
  auto set = [&](int64_t cid, const double* values) {
    if (cid >= 0 && cid <= TdxPDFFontLimits::MaxCID)
      FMetrics[static_cast<int32_t>(cid)] = {values[0], values[1], values[2]};
    return --budget > 0;
  };
  // c [w1 vx vy ...] or c_first c_last w1 vx vy.
  for (int i = 0; i < w2->Count();) {
    double first = 0;
    if (!ReadNumber(repository, w2->GetElement(i), first)) break;
    TdxPDFBase* next = TdxPDFRepositoryObjects::Resolve(repository, w2->GetElement(i + 1));
    if (auto* list = PDFCast<TdxPDFArray>(next)) {
      // An incomplete last triple is ignored. An invalid triple is skipped but keeps its place:
      // after CID 10, the third triple is always CID 12.
      for (int k = 0; k + 2 < list->Count(); k += 3) {
        double values[3];
        bool valid = true;
        for (int j = 0; j < 3; ++j)
          valid = valid && ReadNumber(repository, list->GetElement(k + j), values[j]);
        if (valid && !set(static_cast<int64_t>(first) + k / 3, values)) return;
      }
      i += 2;
      continue;
    }
    double last = 0, values[3];
    bool valid = ReadNumber(repository, w2->GetElement(i + 1), last);
    for (int j = 0; j < 3; ++j)
      valid = valid && ReadNumber(repository, w2->GetElement(i + 2 + j), values[j]);
    // Without five good numbers the start of the next entry is unknown, so reading stops here.
    if (!valid) break;
    // A range beyond the CIDs stands for nothing; clamped so it stays bounded.
    for (double cid = std::max(first, 0.0); cid <= std::min<double>(last, TdxPDFFontLimits::MaxCID);
         ++cid)
      if (!set(static_cast<int64_t>(cid), values)) return;
    i += 5;
  }
}

TdxPDFVerticalMetrics::TMetric TdxPDFVerticalMetrics::Get(int32_t cid,
                                                          double horizontalWidth) const {
  if (auto it = FMetrics.find(cid); it != FMetrics.end()) return it->second;
  // With the built-in defaults and a width of 600 this gives an advance of -1000 and the vector
  // (300, 880).
  return {FDefaultW1, horizontalWidth / 2, FDefaultVY};
}

void TdxPDFVerticalMetrics::Write(TdxPDFWriterDictionary& dictionary) const {
  if (FHasDefault) {
    auto dw2 = MakeRef<TdxPDFArray>();
    dw2->Add(FDefaultVY);
    dw2->Add(FDefaultW1);
    dictionary.Add("DW2", dw2);
  }
  if (FMetrics.empty()) return;
  auto w2 = MakeRef<TdxPDFArray>();
  for (auto it = FMetrics.begin(); it != FMetrics.end();) {
    w2->Add(static_cast<int64_t>(it->first));
    auto run = MakeRef<TdxPDFArray>();
    int32_t cid = it->first;
    // Gathers consecutive CIDs into one list, relying on the map's order: 5, 6 and 9 become 5 with
    // six numbers and 9 with three. Ranges are thus written out as lists.
    for (; it != FMetrics.end() && it->first == cid; ++it, ++cid) {
      run->Add(it->second.W1);
      run->Add(it->second.VX);
      run->Add(it->second.VY);
    }
    w2->Add(run);
  }
  dictionary.Add("W2", w2);
}
