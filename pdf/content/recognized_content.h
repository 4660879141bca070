#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pdf/content/command_interpreter_base.h"
#include "pdf/content/recognized_text.h"
#include "pdf/content/text_recognition.h"
#include "pdf/document/model/hyperlink.h"

class TdxPDFCustomFont;
class TdxPDFFontData;
class TdxPDFPageList;

enum TdxPDFRecognitionObject { rmAnnotations, rmImages, rmText, rmExcludeField };
using TdxPDFRecognitionObjects = std::set<TdxPDFRecognitionObject>;

// What recognition found on one page: text lines and images (last drawn first).
class TdxPDFRecognizedContent : public TdxPDFReferencedObject {
 public:
  TdxPDFTextLineList TextLines;
  std::vector<RefPtr<TdxPDFImage>> Images;
  // The page's links, for hit tests and the link cursor.
  std::vector<RefPtr<TdxPDFHyperlink>> Hyperlinks;
  // The whole page's text: each line followed by CR LF.
  std::u16string Text() const;

  // A new content for the page and objects; waits for the page lock, so a
  // page being rendered on another thread is recognised after it, not empty.
  static RefPtr<TdxPDFRecognizedContent> Create(TdxPDFPage* page,
                                                const TdxPDFRecognitionObjects& objects);
  // The page's cached content (annotations, images and text), built on first use.
  static RefPtr<TdxPDFRecognizedContent> ForPage(TdxPDFPage* page);
  // The page's cached content; null when none is made (nothing is made).
  static RefPtr<TdxPDFRecognizedContent> Cached(TdxPDFPage* page);
  // The page's text lines as ForPage finds them (the annotations' text
  // included), without its images and links, and not cached: what a thread
  // other than the GUI's may make to read the text.
  static RefPtr<TdxPDFRecognizedContent> CreateText(TdxPDFPage* page);
};

// Collects a page's shown strings as blocks and turns them into lines.
class TdxPDFTextParser {
 public:
  TdxPDFTextParser(const TdxRectF& pageCropBox, TdxPDFRecognizedContent& content);
  ~TdxPDFTextParser();
  void AddBlock(const TdxPDFStringData& data, TdxPDFGraphicsState& state);
  void Parse();
  int FontDataCount() const { return static_cast<int>(FFontDataStorage.size()); }

 private:
  TdxPDFRecognizedContent& FContent;
  std::map<TdxPDFCustomFont*, std::unique_ptr<TdxPDFFontData>> FFontDataStorage;
  std::map<TdxPDFCustomFont*, TdxPDFCodeTextCache> FCodeTexts;
  TdxPDFTextBlocks FPageBlocks;
  TdxRectF FPageCropBox;
  int64_t FCharacterCount = 0;
};

// An interpreter that draws nothing: it hands shown strings to a text parser
// and records image bounds.
class TdxPDFDocumentContentRecognizer : public TdxPDFCustomCommandInterpreter {
 public:
  TdxPDFDocumentContentRecognizer(TdxPDFRecognizedContent& content,
                                  TdxPDFRecognitionObjects objects)
      : FContent(content), FRecognitionObjects(std::move(objects)) {}
  void ExecuteContent(TdxPDFCommandList* commands) override;
  void AppendBezierCurve(TdxPointF, TdxPointF, TdxPointF) override {}
  void AppendBezierCurveFromCurrentPoint(TdxPointF, TdxPointF) override {}
  void AppendLineSegment(TdxPointF) override {}
  void AppendRectangle(double, double, double, double) override {}
  void BeginPath(TdxPointF) override {}
  void ApplyPendingClip() override {}
  void ClosePath() override {}
  void DrawImage(TdxPDFDocumentImage* image) override;
  void StrokePaths() override {}
  // Recognition reads no colour: a colour space's transform per colour set
  // (CalRGB's powers, ICC profiles) is spared.
  void SetNonStrokingColor(const TdxPDFColor&) override {}
  void SetStrokingColor(const TdxPDFColor&) override {}

 protected:
  bool CanDrawText() const override { return true; }
  void IntersectClip() override {}
  void DrawString(const TdxPDFStringData& data) override;
  void CalculateDeviceTransformMatrix() override;

 private:
  bool Has(TdxPDFRecognitionObject object) const { return FRecognitionObjects.count(object) > 0; }
  TdxPDFRecognizedContent& FContent;
  std::unique_ptr<TdxPDFTextParser> FTextParser;
  TdxPDFRecognitionObjects FRecognitionObjects;
};

// Text of ranges over pages, joined in order.
class TdxPDFTextUtils {
 public:
  static std::u16string ConvertToString(const TdxPDFPageTextRanges& ranges, TdxPDFPageList* pages);
};
