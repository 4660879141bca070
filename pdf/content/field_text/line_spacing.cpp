#include "pdf/content/field_text/line_spacing.h"

#include <cmath>

#include "pdf/document/resources/font_base.h"

TdxPDFMultiLineWidgetLineSpacing::TdxPDFMultiLineWidgetLineSpacing(const TdxPDFCustomFont* font,
                                                                   double fallback)
    : FActualSpacing(fallback) {
  if (!font) return;
  const double spacing = font->Metrics().FLineSpacing / 1000;
  // A font without metrics would stack every line on the first.
  if (std::isfinite(spacing) && spacing > 0) FActualSpacing = spacing;
}
