/*
 * Keeps a list of glyphs together with its total advance, which each change made here updates by
 * the glyph's width less its offset. The same list is then written out as character codes and as a
 * matching array of offsets.
 */
#include "pdf/fonts/glyph_run.h"

TdxPDFGlyphRun::TdxPDFGlyphRun(TdxPDFGlyphList glyphs) : FGlyphs(std::move(glyphs)) {
  for (const TdxPDFGlyph& glyph : FGlyphs) FWidth += glyph.ActualWidth();
}

void TdxPDFGlyphRun::Append(const TdxPDFGlyph& glyph) {
  FGlyphs.push_back(glyph);
  FWidth += glyph.ActualWidth();
}

void TdxPDFGlyphRun::Append(const TdxPDFGlyphRun& run) {
  // A copy first: appending a run to itself doubles it.
  TdxPDFGlyphList glyphs = run.FGlyphs;
  for (const TdxPDFGlyph& glyph : glyphs) Append(glyph);
}

void TdxPDFGlyphRun::Prepend(const TdxPDFGlyph& glyph) {
  FGlyphs.insert(FGlyphs.begin(), glyph);
  FWidth += glyph.ActualWidth();
}

// Walks the run backwards: prepending A, space, B to X gives B X, then B space X, then A B space
// X. The copy keeps the iterators valid when a run is prepended to itself.
void TdxPDFGlyphRun::Prepend(const TdxPDFGlyphRun& run, int32_t spaceGlyphIndex) {
  TdxPDFGlyphList glyphs = run.FGlyphs;
  size_t nonSpaces = 0;
  for (auto it = glyphs.rbegin(); it != glyphs.rend(); ++it) {
    if (it->FIndex != spaceGlyphIndex) {
      FGlyphs.insert(FGlyphs.begin(), *it);
      ++nonSpaces;
    } else {
      FGlyphs.insert(FGlyphs.begin() + static_cast<std::ptrdiff_t>(nonSpaces), *it);
    }
    FWidth += it->ActualWidth();
  }
}

void TdxPDFGlyphRun::RemoveLast() {
  if (FGlyphs.empty()) return;
  FWidth -= FGlyphs.back().ActualWidth();
  FGlyphs.pop_back();
}

TBytes TdxPDFGlyphRun::TextData() const {
  const int length = GetCodeLength();
  TBytes data;
  data.reserve(FGlyphs.size() * static_cast<size_t>(length));
  for (const TdxPDFGlyph& glyph : FGlyphs)
    for (int shift = (length - 1) * 8; shift >= 0; shift -= 8)
      data.push_back(static_cast<uint8_t>(static_cast<uint32_t>(glyph.FIndex) >> shift));
  return data;
}

// Three glyphs of two bytes give eight numbers, with the offsets at 0, 2 and 4. An empty run gives
// no numbers at all.
std::vector<double> TdxPDFGlyphRun::GlyphOffsets() const {
  if (FGlyphs.empty()) return {};
  const size_t length = static_cast<size_t>(GetCodeLength());
  std::vector<double> offsets((FGlyphs.size() + 1) * length, 0.0);
  for (size_t i = 0; i < FGlyphs.size(); ++i) offsets[i * length] = FGlyphs[i].FOffset;
  return offsets;
}
