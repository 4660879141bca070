#pragma once

#include <memory>

#include "pdf/content/field_text/string_format.h"
#include "pdf/fonts/glyph_run.h"

class TdxPDFLineFormatter;

// How the last allowed line ends when the text goes on: cut at a glyph or
// at a word, with or without an ellipsis.
class TdxPDFLineTrimmingAlgorithm {
 public:
  // The formatter is not owned; the ellipsis is copied.
  TdxPDFLineTrimmingAlgorithm(TdxPDFLineFormatter& formatter, const TdxPDFGlyphRun& ellipsis);
  virtual ~TdxPDFLineTrimmingAlgorithm();
  // Null for stNone.
  static std::unique_ptr<TdxPDFLineTrimmingAlgorithm> CreateAlgorithm(
      TdxPDFStringTrimming trimming, TdxPDFLineFormatter& formatter,
      const TdxPDFGlyphRun& ellipsis);

  virtual bool UsesEllipsis() const { return false; }
  // The word's glyphs in placing order; true stops the paragraph.
  virtual bool ProcessWord(const TdxPDFGlyphRun& word) = 0;
  // A new line has begun: no ellipsis position is known on it.
  void ResetLine() { FEllipsisPosition = -1; }

 protected:
  bool ProcessGlyphs(const TdxPDFGlyphRun& word);
  void RememberEllipsisPosition();
  // Back to the remembered position and the ellipsis after it.
  void CutBackAndAddEllipsis();

  std::unique_ptr<TdxPDFGlyphRun> FEllipsis;
  int FEllipsisPosition = -1;
  TdxPDFLineFormatter& FFormatter;
};

class TdxPDFLineTrimmingCharAlgorithm : public TdxPDFLineTrimmingAlgorithm {
 public:
  using TdxPDFLineTrimmingAlgorithm::TdxPDFLineTrimmingAlgorithm;
  bool ProcessWord(const TdxPDFGlyphRun& word) override { return ProcessGlyphs(word); }
};

class TdxPDFLineTrimmingWordAlgorithm : public TdxPDFLineTrimmingAlgorithm {
 public:
  using TdxPDFLineTrimmingAlgorithm::TdxPDFLineTrimmingAlgorithm;
  bool ProcessWord(const TdxPDFGlyphRun& word) override;
};

class TdxPDFLineTrimmingEllipsisCharAlgorithm : public TdxPDFLineTrimmingCharAlgorithm {
 public:
  using TdxPDFLineTrimmingCharAlgorithm::TdxPDFLineTrimmingCharAlgorithm;
  bool UsesEllipsis() const override { return true; }
};

class TdxPDFLineTrimmingEllipsisWordAlgorithm : public TdxPDFLineTrimmingWordAlgorithm {
 public:
  using TdxPDFLineTrimmingWordAlgorithm::TdxPDFLineTrimmingWordAlgorithm;
  bool UsesEllipsis() const override { return true; }
};
