/*
 * Reads a font whose glyphs are content streams, derives its vertical metrics and writes it back.
 * Reading settles the matrix first, then the width and height factors taken from it, then the
 * resources, and last the glyph procedures, which are parsed against those resources. The metrics
 * are computed from the stored box, matrix and command lists, and writing serialises the same
 * members. The parser is a process-wide hook that has to be set before a font is read, because
 * command lists are built only at that moment.
 */
#include "pdf/fonts/type3_font.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/resources.h"
#include "pdf/fonts/font_limits.h"

namespace {

// Glyph space to text space of most Type 3 fonts, for matrices that are no matrix.
constexpr double kStandardMatrix[6] = {0.001, 0, 0, 0.001, 0, 0};

// Atomic because it is shared by all fonts: the release store pairs with the acquire load in
// DoRead, so a thread that sees the pointer also sees what was set up before it was stored.
std::atomic<TdxPDFType3Font::TGlyphProcedureParser> gGlyphProcedureParser{nullptr};

}  // namespace

// Affects only fonts read afterwards; one that was read without a parser keeps its empty glyph
// map.
void TdxPDFType3Font::SetGlyphProcedureParser(TGlyphProcedureParser parser) {
  gGlyphProcedureParser.store(parser, std::memory_order_release);
}

// The pointer is borrowed: the map holds the reference, so it must not outlive the font unless the
// caller takes its own.
TdxPDFCommandList* TdxPDFType3Font::GetCharProc(const std::string& glyphName) const {
  auto it = FCharProcs.find(glyphName);
  return it == FCharProcs.end() ? nullptr : it->second.get();
}

void TdxPDFType3Font::DoRead(TdxPDFDictionary* dictionary) {
  TdxPDFSimpleFont::DoRead(dictionary);
  TdxPDFDocumentRepository* repository = GetRepository();
  FFontBBox = dictionary->GetRectangle("FontBBox");
  if (auto* matrix = PDFCast<TdxPDFArray>(dictionary->GetObject("FontMatrix"))) {
    if (matrix->Count() < 6)
      TdxPDFUtils::RaiseException("A Type 3 font matrix has fewer than six numbers.");
    double m[6];
    bool valid = true;
    for (int i = 0; i < 6; ++i) {
      auto* number = PDFCast<TdxPDFNumericObject>(
          TdxPDFRepositoryObjects::Resolve(repository, matrix->GetElement(i)));
      // One missing, non-numeric or non-finite element discards the whole matrix, since mixing
      // read and standard values would give a scale nobody wrote.
      valid = valid && number && std::isfinite(number->AsDouble());
      m[i] = valid ? number->AsDouble() : 0;
    }
    const double* values = valid ? m : kStandardMatrix;
    FMatrix = TdxPDFTransformationMatrix::Create(values[0], values[1], values[2], values[3],
                                                 values[4], values[5]);
  }
  // The translation moves the glyph, not its advance.
  FWidthFactor = FMatrix.A();
  FHeightFactor = FMatrix.D();
  FResources = TdxPDFRepositoryObjects::CreateResources(repository, dictionary);
  auto* procs = PDFCast<TdxPDFDictionary>(dictionary->GetObject("CharProcs"));
  TGlyphProcedureParser parse = gGlyphProcedureParser.load(std::memory_order_acquire);
  if (!procs || !parse) return;
  for (const auto& [name, raw] : procs->Entries()) {
    // Bounds the parsing work for a huge dictionary: entries past the limit are dropped, while
    // entries that are not streams do not count towards it.
    if (static_cast<int>(FCharProcs.size()) >= TdxPDFFontLimits::MaxType3CharProcs) break;
    auto* stream = PDFCast<TdxPDFStream>(TdxPDFRepositoryObjects::Resolve(repository, raw.get()));
    if (!stream) continue;
    auto list = MakeRef<TdxPDFCommandList>();
    parse(*list, stream, repository, FResources.get());
    FCharProcs.emplace(name, std::move(list));
  }
}

// Starts from the font's box, widens it by the boxes the glyphs declare, and takes the em as the
// inverse of the matrix's scale: 0.001 gives 1000 units.
TdxPDFFontMetricsMetadata TdxPDFType3Font::UpdateMetrics() const {
  // Ascent above descent: the box's upper y and lower y, whichever way it was written.
  double ascent = 0;
  double descent = 0;
  if (!(FFontBBox == TdxRectF())) {
    ascent = std::max(FFontBBox.Top, FFontBBox.Bottom);
    descent = std::min(FFontBBox.Top, FFontBBox.Bottom);
  }
  for (const auto& [name, list] : FCharProcs) {
    if (!list || list->IsEmpty()) continue;
    // Only the first command is asked for a box; a glyph without one leaves the extent as it is,
    // unless nothing is known yet.
    if (TdxRectF box; list->GetItem(0) && list->GetItem(0)->GetGlyphBoundingBox(box)) {
      ascent = std::max<double>(ascent, std::max(box.Top, box.Bottom));
      descent = std::min<double>(descent, std::min(box.Top, box.Bottom));
    } else if (ascent == 0 && descent == 0) {
      // With ascent and descent both still 0, the largest vertical scale among the glyph's
      // concatenated matrices stands in for the ascent: a D of 700 gives 700.
      for (const auto& command : *list)
        if (const TdxPDFTransformationMatrix* matrix = command->GetConcatenatedMatrix())
          ascent = std::max<double>(ascent, matrix->D());
    }
  }
  // A matrix that maps no width (rotated by a right angle, or degenerate) still has an em.
  double scale = std::fabs(FWidthFactor);
  // For 0 0.001 -0.001 0 the A element is 0, but the length of (A, B) is 0.001, so the em is still
  // 1000. The second row is tried only if the first vanishes too.
  if (scale < 1e-9) scale = std::hypot(FMatrix.A(), FMatrix.B());
  if (scale < 1e-9) scale = std::hypot(FMatrix.C(), FMatrix.D());
  double emSize = scale < 1e-9 ? 1000.0 : 1.0 / scale;
  return TdxPDFFontMetricsMetadata::Create(ascent, descent, emSize, 0);
}

void TdxPDFType3Font::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  TdxPDFSimpleFont::Write(helper, dictionary);
  auto box = MakeRef<TdxPDFArray>();
  // Stored in the order left, lower y, right, upper y, whichever of Top and Bottom is larger.
  for (double v : {static_cast<double>(FFontBBox.Left),
                   static_cast<double>(std::min(FFontBBox.Top, FFontBBox.Bottom)),
                   static_cast<double>(FFontBBox.Right),
                   static_cast<double>(std::max(FFontBBox.Top, FFontBBox.Bottom))})
    box->Add(MakeRef<TdxPDFNumericObject>(v));
  dictionary.Add("FontBBox", box);
  auto matrix = MakeRef<TdxPDFArray>();
  for (double v : {FMatrix.A(), FMatrix.B(), FMatrix.C(), FMatrix.D(), FMatrix.E(), FMatrix.F()})
    matrix->Add(MakeRef<TdxPDFNumericObject>(v));
  dictionary.Add("FontMatrix", matrix);
  if (FResources) dictionary.AddReference("Resources", FResources.get());
  if (FCharProcs.empty()) return;
  RefPtr<TdxPDFWriterDictionary> procs = helper.CreateDictionary();
  for (const auto& [name, list] : FCharProcs) {
    // Each procedure becomes an indirect stream of its own, written from the parsed commands
    // rather than copied from the source bytes.
    RefPtr<TdxPDFWriterDictionary> stream = helper.CreateDictionary();
    list->WriteTo(helper, *stream, FResources.get());
    procs->AddReference(name, helper.CreateIndirectObject(stream));
  }
  dictionary.Add("CharProcs", procs);
}
