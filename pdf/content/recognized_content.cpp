/*
 * Gathers the text lines, images and links of a page by exporting it to a recognizer that records
 * instead of painting. Strings become blocks in the text parser, which turns them into lines once
 * the content has been executed, while images go straight into the result with their bounds. The
 * page can keep the finished content, and text for a list of ranges is read from there.
 */
#include "pdf/content/recognized_content.h"

#include <algorithm>
#include <cmath>

#include "pdf/content/bidi_text.h"
#include "pdf/content/content_limits.h"
#include "pdf/content/graphics_state.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/document/resources/font_base.h"
#include "pdf/document/resources/xobject.h"
#include "pdf/fonts/font_data.h"
#include "platform/scope_exit.h"

// Content

std::u16string TdxPDFRecognizedContent::Text() const {
  // Only the start and end positions are passed on, so the text does not depend on which page the
  // content came from.
  TdxPDFPageTextRange range = TdxPDFPageTextRange::Create(0);
  return TdxPDFRecognizedTextUtils::ConvertToString(range.StartPosition, range.EndPosition,
                                                    TextLines);
}

namespace {

RefPtr<TdxPDFRecognizedContent> RecognizePage(TdxPDFPage* page,
                                              const TdxPDFRecognitionObjects& objects) {
  auto content = MakeRef<TdxPDFRecognizedContent>();
  // A null page gives empty content rather than null, so callers can use the result unchecked.
  if (!page) return content;
  TdxPDFExportParameters parameters;
  parameters.ScaleFactor = 1;
  // The text of the annotations shown on screen, as the page shows them.
  parameters.ExportAnnotations = objects.count(rmAnnotations) > 0;
  TdxPDFDocumentContentRecognizer recognizer(*content, objects);
  // Waits for the page lock: trying it would leave the content of a page
  // being rendered empty, and searching would miss its text.
  page->Export(recognizer, &parameters);
  return content;
}

}  // namespace

RefPtr<TdxPDFRecognizedContent> TdxPDFRecognizedContent::Create(
    TdxPDFPage* page, const TdxPDFRecognitionObjects& objects) {
  // Links are read separately from the export and only when annotations are asked for. The result
  // is not stored in the page here; ForPage does that.
  RefPtr<TdxPDFRecognizedContent> content = RecognizePage(page, objects);
  if (page && objects.count(rmAnnotations))
    content->Hyperlinks = TdxPDFHyperlink::ReadPage(nullptr, page);
  return content;
}

RefPtr<TdxPDFRecognizedContent> TdxPDFRecognizedContent::Cached(TdxPDFPage* page) {
  // No factory is passed, so nothing is recognised on this path, and the caller must expect null.
  RefPtr<TdxPDFReferencedObject> content = page ? page->GetRecognizedContent(nullptr) : nullptr;
  return RefPtr<TdxPDFRecognizedContent>(static_cast<TdxPDFRecognizedContent*>(content.get()));
}

RefPtr<TdxPDFRecognizedContent> TdxPDFRecognizedContent::CreateText(TdxPDFPage* page) {
  // Annotations are exported for their text, but links are not read and images are not collected.
  return RecognizePage(page, {rmAnnotations, rmText});
}

RefPtr<TdxPDFRecognizedContent> TdxPDFRecognizedContent::ForPage(TdxPDFPage* page) {
  if (!page) return MakeRef<TdxPDFRecognizedContent>();
  // The factory lets the page make the content when it holds none. The cast below relies on the
  // page holding no other type of object there.
  RefPtr<TdxPDFReferencedObject> content = page->GetRecognizedContent([page] {
    return RefPtr<TdxPDFReferencedObject>(Create(page, {rmAnnotations, rmImages, rmText}));
  });
  return RefPtr<TdxPDFRecognizedContent>(static_cast<TdxPDFRecognizedContent*>(content.get()));
}

// Text parser

TdxPDFTextParser::TdxPDFTextParser(const TdxRectF& pageCropBox, TdxPDFRecognizedContent& content)
    : FContent(content),
      FPageCropBox(std::min(pageCropBox.Left, pageCropBox.Right),
                   std::min(pageCropBox.Top, pageCropBox.Bottom),
                   std::max(pageCropBox.Left, pageCropBox.Right),
                   std::max(pageCropBox.Top, pageCropBox.Bottom)) {}

TdxPDFTextParser::~TdxPDFTextParser() = default;

void TdxPDFTextParser::AddBlock(const TdxPDFStringData& data, TdxPDFGraphicsState& state) {
  TdxPDFCustomFont* font = state.TextState().Font();
  if (!font || data.GetCharCodes().empty() || data.FAdvances.empty()) return;
  // Checked before the block is built, so the total can pass the limit by part of one block: with
  // a limit of 100 and 99 counted, a block of 10 brings it to 109 and later strings are dropped.
  if (FCharacterCount >= TdxPDFContentLimits::RecognizedCharactersPerPage) return;
  // Held by reference, so the data made below stays in the storage and later strings in the same
  // font reuse it.
  std::unique_ptr<TdxPDFFontData>& fontData = FFontDataStorage[font];
  if (!fontData) {
    fontData = TdxPDFFontData::CreateFontData(font);
    if (!fontData) return;
  }
  auto block = std::make_unique<TdxPDFTextBlock>(data, state, *fontData, &FCodeTexts[font]);
  if (block->Characters().empty()) return;
  FCharacterCount += static_cast<int64_t>(block->Characters().size());
  FPageBlocks.push_back(std::move(block));
}

void TdxPDFTextParser::Parse() {
  if (FPageBlocks.empty()) return;
  // The text area starts at the origin because the recognizer's matrix has already moved the
  // page's lower corner there. A crop box from (20, 30) to (320, 430) becomes 0, 0, 300, 400.
  TdxPDFTextParserState state(FPageBlocks,
                              TdxRectF(0, 0, FPageCropBox.Width(), FPageCropBox.Height()));
  TdxPDFPageTextLineBuilder builder(state);
  builder.Populate(FContent.TextLines);
}

// Recognizer

void TdxPDFDocumentContentRecognizer::ExecuteContent(TdxPDFCommandList* commands) {
  FTextParser = std::make_unique<TdxPDFTextParser>(Bounds(), FContent);
  // Releases the parser even when execution throws. Strings drawn while there is no parser are
  // ignored.
  TdxScopeExit release([this] { FTextParser.reset(); });
  TdxPDFCustomCommandInterpreter::ExecuteContent(commands);
  // Must follow the whole content, since lines are built from all the blocks together.
  FTextParser->Parse();
}

void TdxPDFDocumentContentRecognizer::DrawString(const TdxPDFStringData& data) {
  if (!FTextParser || !Has(rmText)) return;
  // Text drawn by annotations is dropped here even though the annotations themselves are exported.
  if (Has(rmExcludeField) && FIsAnnotationDrawing) return;
  FTextParser->AddBlock(data, *GraphicsState());
}

void TdxPDFDocumentContentRecognizer::DrawImage(TdxPDFDocumentImage* image) {
  if (!image || FIsAnnotationDrawing || !Has(rmImages)) return;
  const TdxPDFTransformationMatrix& m = GraphicsState()->TransformMatrix();
  // An image fills the unit square of its own space. All four corners are needed because the
  // matrix may rotate it: turned by 45 degrees, (0, 0) and (1, 1) land on one vertical line and
  // alone would give a width of zero.
  TdxPointF corners[4] = {m.Transform(TdxPointF(0, 0)), m.Transform(TdxPointF(1, 0)),
                          m.Transform(TdxPointF(0, 1)), m.Transform(TdxPointF(1, 1))};
  TdxRectF bounds(corners[0].X, corners[0].Y, corners[0].X, corners[0].Y);
  for (const TdxPointF& p : corners) {
    bounds.Left = std::min(bounds.Left, p.X);
    // Top takes the smaller Y and Bottom the larger. Scaled by 200 and 100 and moved by (50, 60),
    // the image gets the bounds 50, 60, 250, 160.
    bounds.Top = std::min(bounds.Top, p.Y);
    bounds.Right = std::max(bounds.Right, p.X);
    bounds.Bottom = std::max(bounds.Bottom, p.Y);
  }
  // Inserting at the front puts the image drawn last, which lies over the earlier ones, first in
  // the list.
  FContent.Images.insert(FContent.Images.begin(), MakeRef<TdxPDFImage>(image, bounds));
}

void TdxPDFDocumentContentRecognizer::CalculateDeviceTransformMatrix() {
  TdxRectF b = Bounds();
  // A pure shift without scaling or flipping, so recognised positions stay in page units with Y
  // growing upwards. The minimum is taken because the bounds may list their corners in either
  // order.
  GraphicsState()->SetTransformMatrix(TdxPDFTransformationMatrix::Create(
      1, 0, 0, 1, -std::min(b.Left, b.Right), -std::min(b.Top, b.Bottom)));
}

// Ranges to text

std::u16string TdxPDFTextUtils::ConvertToString(const TdxPDFPageTextRanges& ranges,
                                                TdxPDFPageList* pages) {
  TdxBiDiStringBuilder builder;
  // Tells whether the page held content before the current run of ranges on it. It is asked only
  // at the first range of a run, because ForPage fills the page and a second look would always
  // find content. For ranges on pages 3, 3 and 5 it is asked at the first and the third.
  bool cached = false;
  for (size_t i = 0; i < ranges.size(); ++i) {
    const TdxPDFPageTextRange& range = ranges[i];
    // Ranges outside the document are skipped, and without a page list the result has no page
    // text.
    if (!pages || range.PageIndex < 0 || range.PageIndex >= pages->Count()) continue;
    TdxPDFPage* page = pages->GetPage(range.PageIndex);
    // A page recognised only for this text gives its content back once read:
    // copying a whole book must not keep the words of every page.
    if (i == 0 || ranges[i - 1].PageIndex != range.PageIndex) cached = page->HasRecognizedContent();
    RefPtr<TdxPDFRecognizedContent> content = TdxPDFRecognizedContent::ForPage(page);
    TdxPDFRecognizedTextUtils::AppendLines(builder, range.StartPosition, content->TextLines,
                                           range.EndPosition);
    const bool samePageNext = i + 1 < ranges.size() && ranges[i + 1].PageIndex == range.PageIndex;
    // Separates two ranges of one page, unless nothing has been written yet or the text already
    // ends its line.
    if (samePageNext && !builder.Empty() && !builder.EndsWithNewLine()) builder.AppendLine();
    // Waits for the last range of the run, otherwise the next range would have to recognise the
    // page again. Content that was there beforehand is left in place.
    if (!cached && !samePageNext) page->PackRecognizedContent();
  }
  return builder.EndCurrentLineAndGetString();
}
