/*
 * Decodes symbol dictionaries and the text regions that place their symbols. The two depend on
 * each other: a dictionary can build a new symbol as a small text region over the symbols known so
 * far, using the same arithmetic decoder. Values are decoded one after another from a single
 * adaptive stream, so adding, dropping or reordering one decode call garbles all that follows.
 * Finished symbols are shared between lists by pointer and not copied.
 */
#include "imaging/jbig2_symbols.h"

#include "pdf/base/utils/pdf_utils.h"

namespace {

// Turns out-of-band into an abort wherever a number is needed. DecodeDS and DecodeDW are called
// without it, as there out-of-band ends a strip or a height class.
int64_t Required(std::optional<int64_t> value) {
  if (!value) TdxPDFUtils::Abort();
  return *value;
}

// The symbol refined from a reference with the decoded size and offset deltas.
TdxJBIG2Bitmap DecodeRefinedSymbol(TdxJBIG2Decoder& decoder, const TdxJBIG2Bitmap& reference,
                                   int64_t width, int64_t height, int64_t dx, int64_t dy,
                                   int refinementTemplate, const TdxJBIG2AdaptivePixel* adaptive) {
  // Charged to the budget of the decoder passed in, so a refined symbol counts like any other
  // bitmap.
  TdxJBIG2Bitmap bitmap(width, height, decoder.GetBudget());
  TdxJBIG2RefinementParameters parameters;
  parameters.Template = refinementTemplate;
  parameters.Adaptive[0] = adaptive[0];
  parameters.Adaptive[1] = adaptive[1];
  parameters.Reference = &reference;
  parameters.Dx = dx;
  parameters.Dy = dy;
  DecodeJBIG2RefinementRegion(decoder, parameters, bitmap);
  return bitmap;
}

// Positions are sums of decoded 32-bit deltas; far beyond any bitmap they are damage.
int64_t Bounded(int64_t value) {
  // A check after each addition leaves ample room: even a 32-bit delta times 8 strips, about 2^35,
  // cannot take a sum near 2^40 past 64 bits.
  constexpr int64_t kLimit = int64_t(1) << 40;
  if (value > kLimit || value < -kLimit) TdxPDFUtils::Abort();
  return value;
}

// Identifiers come from the coded data and may exceed the list, so each lookup goes through this
// check. The reference lasts as long as the list holds the symbol.
const TdxJBIG2Bitmap& SymbolAt(const TdxJBIG2SymbolList& symbols, int64_t id) {
  if (id < 0 || id >= int64_t(symbols.size())) TdxPDFUtils::Abort();
  return *symbols[size_t(id)];
}

}  // namespace

// S runs along a strip and T across the strips; Transposed swaps which of them is x. The outer
// loop takes one strip at a time, the inner one its instances until out-of-band.
TdxJBIG2Bitmap DecodeJBIG2TextRegion(TdxJBIG2Decoder& decoder,
                                     const TdxJBIG2TextRegionParameters& p,
                                     const TdxJBIG2SymbolList& symbols) {
  TdxJBIG2Bitmap region(p.Width, p.Height, decoder.GetBudget());
  if (p.DefaultPixel) region.Fill(1);
  const int64_t strips = int64_t(1) << p.LogStrips;
  // The start value is negated, and the first strip then adds its own delta. With 4 rows a strip,
  // a start of 1 and a delta of 3 give -4 + 12 = 8.
  int64_t stripT = -Required(decoder.DecodeDT()) * strips;
  int64_t firstS = 0;
  int64_t instances = 0;
  while (instances < p.InstanceCount) {
    stripT = Bounded(stripT + Required(decoder.DecodeDT()) * strips);
    // Relative to the first instance of the strip before, not to its last, which is why firstS is
    // kept apart from curS.
    firstS = Bounded(firstS + Required(decoder.DecodeFS()));
    int64_t curS = firstS;
    for (bool first = true;; first = false) {
      if (!first) {
        // A strip ends with out-of-band even after the last instance: a
        // dictionary's aggregate decodes on after it.
        std::optional<int64_t> ds = decoder.DecodeDS();
        if (!ds) break;
        if (instances >= p.InstanceCount) return region;  // more than declared
        curS = Bounded(curS + *ds + p.DsOffset);
      }
      // The row within the strip is coded only if a strip has more than one; decoding it
      // regardless would consume bits of the identifier.
      int64_t curT = strips == 1 ? 0 : Required(decoder.DecodeIT());
      int64_t t = Bounded(stripT + curT);
      int64_t id = decoder.DecodeID();
      const TdxJBIG2Bitmap& symbol = SymbolAt(symbols, id);
      TdxJBIG2Bitmap refined;
      const TdxJBIG2Bitmap* instance = &symbol;
      if (p.Refine && Required(decoder.DecodeRI()) != 0) {
        // The halved size deltas below centre the change, and the shift rounds down for negative
        // values too: -3 >> 1 is -2, while -3 / 2 would be -1.
        int64_t rdw = Required(decoder.DecodeRDW());
        int64_t rdh = Required(decoder.DecodeRDH());
        int64_t rdx = Required(decoder.DecodeRDX());
        int64_t rdy = Required(decoder.DecodeRDY());
        // Offsets keep their sign: the reference may sit left of or above the symbol.
        refined = DecodeRefinedSymbol(decoder, symbol, symbol.GetWidth() + rdw,
                                      symbol.GetHeight() + rdh, (rdw >> 1) + rdx, (rdh >> 1) + rdy,
                                      p.RefinementTemplate, p.RefinementAdaptive);
        instance = &refined;
      }
      const int64_t w = instance->GetWidth(), h = instance->GetHeight();
      const bool right = p.ReferenceCorner == jbcTopRight || p.ReferenceCorner == jbcBottomRight;
      const bool bottom = p.ReferenceCorner == jbcBottomLeft || p.ReferenceCorner == jbcBottomRight;
      // curS must end on the instance's last pixel along S, from which the next delta counts. A
      // corner on the far side moves it before placing, a near one after. From 10 with width 5, a
      // right corner gives s = 14 and x = 14 - 5 + 1 = 10; a left corner gives x = 10 and then
      // curS = 14.
      if (!p.Transposed && right)
        curS += w - 1;
      else if (p.Transposed && bottom)
        curS += h - 1;
      int64_t s = curS;
      int64_t x, y;
      if (!p.Transposed) {
        x = right ? s - w + 1 : s;
        y = bottom ? t - h + 1 : t;
      } else {
        // Transposed, T gives the column and S the row: a right corner at t = 20 with width 5 puts
        // the left edge at 16.
        x = right ? t - w + 1 : t;
        y = bottom ? s - h + 1 : s;
      }
      region.Compose(*instance, x, y, p.CombinationOperator);
      if (!p.Transposed && !right)
        curS += w - 1;
      else if (p.Transposed && !bottom)
        curS += h - 1;
      ++instances;
    }
  }
  return region;
}

// Decodes the new symbols in classes of equal height, then the runs that choose which of the input
// and new symbols to export.
TdxJBIG2SymbolList DecodeJBIG2SymbolDictionary(TByteSpan data,
                                               const TdxJBIG2SymbolDictionaryParameters& p,
                                               const TdxJBIG2SymbolList& inputSymbols,
                                               TdxJBIG2Budget* budget) {
  const int64_t inputCount = int64_t(inputSymbols.size());
  // Every new symbol costs work: a declared count beyond the budget stops here.
  budget->Charge(p.NewCount);
  if (p.NewCount < 0 || p.ExportedCount < 0 || p.ExportedCount > inputCount + p.NewCount)
    TdxPDFUtils::Abort();
  // Sized for the final number of symbols from the start, though fewer exist at first; SymbolAt
  // rejects an identifier whose symbol is not decoded yet.
  TdxJBIG2Decoder decoder(data, inputCount + p.NewCount, budget);
  TdxJBIG2SymbolList all = inputSymbols;
  TdxJBIG2GenericRegionParameters generic;
  generic.Template = p.Template;
  for (int i = 0; i < 4; ++i) generic.Adaptive[i] = p.Adaptive[i];
  int64_t height = 0;
  int64_t decoded = 0;
  while (decoded < p.NewCount) {
    // Each class adds to the height of the one before, while widths start again from 0. A height
    // delta of 12 with width deltas 5 and 2 gives symbols 5 and 7 wide, both 12 high.
    height += Required(decoder.DecodeDH());
    if (height < 0) TdxPDFUtils::Abort();
    int64_t width = 0;
    for (;;) {
      std::optional<int64_t> dw = decoder.DecodeDW();
      if (!dw) break;
      // A height class running past the declared count is damaged.
      if (decoded >= p.NewCount) TdxPDFUtils::Abort();
      width += *dw;
      if (width < 0) TdxPDFUtils::Abort();
      std::shared_ptr<TdxJBIG2Bitmap> symbol;
      if (!p.RefinementAggregate) {
        symbol = std::make_shared<TdxJBIG2Bitmap>(width, height, budget);
        DecodeJBIG2GenericRegion(decoder, generic, *symbol);
      } else {
        int64_t instances = Required(decoder.DecodeAI());
        // A single instance has a shorter form: no strip data or size deltas, just the identifier
        // and offsets, with the size taken from the height class.
        if (instances == 1) {
          int64_t id = decoder.DecodeID();
          int64_t rdx = Required(decoder.DecodeRDX());
          int64_t rdy = Required(decoder.DecodeRDY());
          symbol = std::make_shared<TdxJBIG2Bitmap>(
              DecodeRefinedSymbol(decoder, SymbolAt(all, id), width, height, rdx, rdy,
                                  p.RefinementTemplate, p.RefinementAdaptive));
        } else {
          if (instances < 1) TdxPDFUtils::Abort();
          // Fields not set here keep their defaults, which this form relies on: one-row strips,
          // the top left corner, OR and no offset.
          TdxJBIG2TextRegionParameters text;
          text.Width = width;
          text.Height = height;
          text.InstanceCount = instances;
          text.Refine = true;
          text.RefinementTemplate = p.RefinementTemplate;
          text.RefinementAdaptive[0] = p.RefinementAdaptive[0];
          text.RefinementAdaptive[1] = p.RefinementAdaptive[1];
          symbol = std::make_shared<TdxJBIG2Bitmap>(DecodeJBIG2TextRegion(decoder, text, all));
        }
      }
      // Added at once, so that the next symbol can already refer to it. Input symbols keep the
      // lower identifiers and new ones follow in decoding order.
      all.push_back(std::move(symbol));
      ++decoded;
    }
  }
  // Export flags: runs alternately not exported and exported.
  TdxJBIG2SymbolList exported;
  // Runs cover all symbols, starting with one not exported. With 3 input and 2 new symbols, runs 3
  // and 2 export just the new ones; runs 0 and 5 export everything.
  int64_t index = 0;
  bool flag = false;
  while (index < int64_t(all.size())) {
    int64_t run = Required(decoder.DecodeEX());
    if (run < 0 || run > int64_t(all.size()) - index) TdxPDFUtils::Abort();
    if (flag) {
      if (int64_t(exported.size()) + run > p.ExportedCount) TdxPDFUtils::Abort();
      exported.insert(exported.end(), all.begin() + index, all.begin() + index + run);
    }
    index += run;
    flag = !flag;
  }
  // Fewer than declared is damage as well; the check in the loop catches only an excess.
  if (int64_t(exported.size()) != p.ExportedCount) TdxPDFUtils::Abort();
  return exported;
}
