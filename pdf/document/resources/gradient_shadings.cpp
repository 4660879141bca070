/*
 * Reads and writes the geometry and domain of function-based, axial and radial shadings, and
 * caches colour tables for the last two. Each DoRead lets the base class read first and stops if
 * the shading is not valid, which leaves the defaults set by Initialize. The gradient base handles
 * Domain, Extend and Coords, and calls virtual coordinate methods so that the radial class can add
 * its radii.
 */
#include "pdf/document/resources/gradient_shadings.h"

#include <algorithm>
#include <cmath>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"
#include "pdf/document/repository/repository_objects.h"

namespace {

// The numbers of an array whose references are resolved; a non-number reads
// as the undefined value.
std::vector<double> ReadNumbers(TdxPDFDocumentRepository* repository, const TdxPDFArray& array) {
  std::vector<double> numbers;
  // Each element yields one number, so callers that checked the array's count can index the
  // result.
  for (int i = 0; i < array.Count(); ++i)
    numbers.push_back(TdxPDFUtils::ConvertToDouble(
        TdxPDFRepositoryObjects::Resolve(repository, array.GetElement(i))));
  return numbers;
}

}  // namespace

// Function-based

void TdxPDFFunctionBasedShading::Initialize() {
  TdxPDFCustomShading::Initialize();
  FDomain = TdxRectF(0, 0, 1, 1);
}

void TdxPDFFunctionBasedShading::DoRead(TdxPDFDictionary* dictionary) {
  TdxPDFCustomShading::DoRead(dictionary);
  if (!IsValid()) return;
  if (auto* domain = PDFCast<TdxPDFArray>(GetResolved(dictionary, "Domain"))) {
    std::vector<double> values = ReadNumbers(GetRepository(), *domain);
    if (values.size() != 4) TdxPDFUtils::Abort();
    // The rectangle takes left, top, right, bottom while the array holds x0 x1 y0 y1, so the
    // middle two swap: [1 2 3 4] gives Left 1, Top 3, Right 2, Bottom 4.
    FDomain = TdxRectF(static_cast<float>(values[0]), static_cast<float>(values[2]),
                       static_cast<float>(values[1]), static_cast<float>(values[3]));
  }
  if (auto* matrix = PDFCast<TdxPDFArray>(GetResolved(dictionary, "Matrix")))
    FMatrix = TdxPDFUtils::ArrayToMatrix(matrix);
}

void TdxPDFFunctionBasedShading::Write(TdxPDFWriterHelper& helper,
                                       TdxPDFWriterDictionary& dictionary) {
  TdxPDFCustomShading::Write(helper, dictionary);
  auto domain = MakeRef<TdxPDFArray>();
  // Back in array order, x0 x1 y0 y1, to match DoRead.
  for (float value : {FDomain.Left, FDomain.Right, FDomain.Top, FDomain.Bottom}) domain->Add(value);
  dictionary.Add("Domain", domain);
  dictionary.Add("Matrix", FMatrix, true);
}

// Gradients

std::shared_ptr<const TdxPDFGradientShading::TColorTable> TdxPDFGradientShading::GetColorTable(
    int count, const std::function<TColorTable()>& make) const {
  // The lock is held while make runs, so threads asking for the same count build the table once.
  // For the same reason make must not call GetColorTable on this shading. The count is the only
  // key, so make has to produce the same colours whenever it is given the same count.
  std::lock_guard lock(FColorTablesLock);
  for (const auto& [kept, table] : FColorTables)
    if (kept == count) return table;
  auto table = std::make_shared<const TColorTable>(make());
  // The table made first goes first, however recently it was used: with four kept, a fifth count
  // drops the first. Callers still holding the dropped table keep it alive through their shared
  // pointer.
  if (FColorTables.size() >= kKeptColorTables) FColorTables.erase(FColorTables.begin());
  FColorTables.emplace_back(count, table);
  return table;
}

void TdxPDFGradientShading::Initialize() {
  TdxPDFCustomShading::Initialize();
  FDomain[0] = 0;
  FDomain[1] = 1;
}

void TdxPDFGradientShading::DoRead(TdxPDFDictionary* dictionary) {
  TdxPDFCustomShading::DoRead(dictionary);
  if (!IsValid()) return;
  TdxPDFDocumentRepository* repository = GetRepository();
  if (auto* domain = PDFCast<TdxPDFArray>(GetResolved(dictionary, "Domain"))) {
    // An empty or odd-sized domain aborts the read. Longer even-sized ones are accepted, but only
    // the first pair counts: [0 1 0 5] reads as 0 to 1.
    if (domain->Count() == 0 || domain->Count() % 2 != 0) TdxPDFUtils::Abort();
    std::vector<double> values = ReadNumbers(repository, *domain);
    FDomain[0] = values[0];
    FDomain[1] = values[1];
  }
  // An array without exactly two entries is ignored and both flags keep their values.
  if (auto* extend = PDFCast<TdxPDFArray>(GetResolved(dictionary, "Extend"));
      extend && extend->Count() == 2) {
    auto flag = [&](int index) {
      auto* value = PDFCast<TdxPDFBoolean>(
          TdxPDFRepositoryObjects::Resolve(repository, extend->GetElement(index)));
      // Anything but a boolean is a malformed shading: not drawn.
      if (!value) TdxPDFUtils::Abort();
      return value->Value();
    };
    FExtendX = flag(0);
    FExtendY = flag(1);
  }
  // The count check guards the fixed indexes used in ReadCoordinates. With a different count the
  // points stay as they were.
  if (auto* coords = PDFCast<TdxPDFArray>(GetResolved(dictionary, "Coords"));
      coords && coords->Count() == GetCoordinateCount())
    ReadCoordinates(*coords);
}

void TdxPDFGradientShading::ReadCoordinates(const TdxPDFArray& array) {
  std::vector<double> values = ReadNumbers(GetRepository(), array);
  FStartPoint = TdxPointF(static_cast<float>(values[0]), static_cast<float>(values[1]));
  FEndPoint = TdxPointF(static_cast<float>(values[2]), static_cast<float>(values[3]));
}

void TdxPDFGradientShading::WriteCoordinates(TdxPDFWriterArray& array) const {
  array.Add(FStartPoint.X);
  array.Add(FStartPoint.Y);
  array.Add(FEndPoint.X);
  array.Add(FEndPoint.Y);
}

void TdxPDFGradientShading::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  TdxPDFCustomShading::Write(helper, dictionary);
  auto domain = MakeRef<TdxPDFArray>();
  domain->Add(FDomain[0]);
  domain->Add(FDomain[1]);
  dictionary.Add("Domain", domain);
  auto extend = MakeRef<TdxPDFArray>();
  extend->Add(FExtendX);
  extend->Add(FExtendY);
  dictionary.Add("Extend", extend);
  RefPtr<TdxPDFWriterArray> coords = helper.CreateArray();
  // Virtual, so a radial shading writes six numbers here and an axial one four.
  WriteCoordinates(*coords);
  dictionary.Add("Coords", coords);
}

// Radial

void TdxPDFRadialShading::ReadCoordinates(const TdxPDFArray& array) {
  // Each radius follows its centre: [10 20 5 30 40 15] gives centre (10, 20) with radius 5 and
  // centre (30, 40) with radius 15.
  std::vector<double> values = ReadNumbers(GetRepository(), array);
  FStartPoint = TdxPointF(static_cast<float>(values[0]), static_cast<float>(values[1]));
  FEndPoint = TdxPointF(static_cast<float>(values[3]), static_cast<float>(values[4]));
  FRadius[0] = std::max(values[2], 0.0);
  FRadius[1] = std::max(values[5], 0.0);
}

// The order has to mirror ReadCoordinates, or a written shading would read back with radii and
// centres mixed up.
void TdxPDFRadialShading::WriteCoordinates(TdxPDFWriterArray& array) const {
  array.Add(FStartPoint.X);
  array.Add(FStartPoint.Y);
  array.Add(FRadius[0]);
  array.Add(FEndPoint.X);
  array.Add(FEndPoint.Y);
  array.Add(FRadius[1]);
}
