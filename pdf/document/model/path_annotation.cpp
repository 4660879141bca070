/*
 * Reads and writes annotations that follow a list of points: the shared path part, the open paths
 * with line endings, the line with its leader lines and caption, and the polygon. Each
 * ReadAnnotationDictionary calls its base class first and then takes its own keys, and each Write
 * goes in the same base-first order. Accessors that return a field call EnsureResolved beforehand,
 * so the reading may happen as late as the first access.
 */
#include "pdf/document/model/path_annotation.h"

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/model/navigation_utils.h"
#include "pdf/document/objects/document_limits.h"
#include "pdf/document/objects/writer_dictionary.h"

// TdxPDFPathAnnotation

void TdxPDFPathAnnotation::ReadAnnotationDictionary(TdxPDFDictionary* dictionary) {
  TdxPDFMarkupAnnotation::ReadAnnotationDictionary(dictionary);
  // The key comes from the virtual GetVerticesKey, so one loop serves "L" and "Vertices". The
  // limit counts numbers, not points, hence the factor of two.
  const std::vector<double> numbers =
      ReadNumbers(dictionary, GetVerticesKey(), 2 * TdxPDFDocumentLimits::MaxAnnotationPoints);
  FVertices.clear();
  // An odd number at the end has no partner and is dropped: five numbers give two points. Testing
  // i + 1 instead of size() - 1 keeps the unsigned arithmetic from wrapping on an empty list.
  for (size_t i = 0; i + 1 < numbers.size(); i += 2)
    FVertices.emplace_back(static_cast<float>(numbers[i]), static_cast<float>(numbers[i + 1]));
  FInteriorColor = ReadColor(dictionary, "IC");
  // A measure that does not read is none; the annotation stays.
  FMeasure = nullptr;
  if (TdxPDFDictionary* measure = PDFCast<TdxPDFDictionary>(Entry(dictionary, "Measure"))) {
    RefPtr<TdxPDFRectilinearMeasure> read = TdxPDFObject::Create<TdxPDFRectilinearMeasure>(this);
    // The measure is read into a local and moved to the field only on success, so an aborted read
    // leaves no half-filled measure behind.
    if (TdxPDFUtils::RunOptional([&] { read->Read(measure); })) FMeasure = std::move(read);
  }
}

TdxPDFRectilinearMeasure* TdxPDFPathAnnotation::Measure() {
  EnsureResolved();
  return FMeasure.get();
}

void TdxPDFPathAnnotation::SetMeasure(RefPtr<TdxPDFRectilinearMeasure> measure) {
  // Resolving must come before the assignment: a read that ran later would reset FMeasure and lose
  // the measure set here. Null is accepted and takes the measure away.
  EnsureResolved();
  FMeasure = std::move(measure);
  NotifyLayoutChanged();
}

const std::vector<TdxPointF>& TdxPDFPathAnnotation::Vertices() {
  EnsureResolved();
  return FVertices;
}

const TdxPDFColor& TdxPDFPathAnnotation::InteriorColor() {
  EnsureResolved();
  return FInteriorColor;
}

void TdxPDFPathAnnotation::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  TdxPDFMarkupAnnotation::Write(helper, dictionary);
  if (!FVertices.empty()) {
    std::vector<double> numbers;
    // The points go out as one flat array, the layout the reader pairs up again: (1, 2) and (3, 4)
    // become 1 2 3 4.
    for (const TdxPointF& vertex : FVertices) {
      numbers.push_back(vertex.X);
      numbers.push_back(vertex.Y);
    }
    dictionary.Add(GetVerticesKey(), MakeRef<TdxPDFArray>(numbers));
  }
  dictionary.Add("IC", FInteriorColor);
  if (FMeasure) {
    dictionary.AddReference("Measure", static_cast<TdxPDFObject*>(FMeasure.get()));
  } else {
    // Taken out explicitly, so that a measure already in the dictionary does not outlive
    // SetMeasure with null.
    dictionary.Remove("Measure");
  }
}

// TdxPDFUnclosedPathAnnotation

void TdxPDFUnclosedPathAnnotation::ReadAnnotationDictionary(TdxPDFDictionary* dictionary) {
  TdxPDFPathAnnotation::ReadAnnotationDictionary(dictionary);
  dictionary->TryGetLineEndingStyle(FStartLineEnding, FFinishLineEnding);
}

TdxPDFAnnotationLineEndingStyle TdxPDFUnclosedPathAnnotation::StartLineEnding() {
  EnsureResolved();
  return FStartLineEnding;
}

TdxPDFAnnotationLineEndingStyle TdxPDFUnclosedPathAnnotation::FinishLineEnding() {
  EnsureResolved();
  return FFinishLineEnding;
}

void TdxPDFUnclosedPathAnnotation::Write(TdxPDFWriterHelper& helper,
                                         TdxPDFWriterDictionary& dictionary) {
  TdxPDFPathAnnotation::Write(helper, dictionary);
  dictionary.Add("LE", FStartLineEnding, FFinishLineEnding);
}

// TdxPDFLineAnnotation

void TdxPDFLineAnnotation::ReadAnnotationDictionary(TdxPDFDictionary* dictionary) {
  TdxPDFUnclosedPathAnnotation::ReadAnnotationDictionary(dictionary);
  // The undefined number keeps an absent length apart from any real one; Write leaves out the keys
  // that still hold it.
  FLeaderLinesLength = ReadNumber(dictionary, "LL", dxPDFUndefinedNumber);
  FLeaderLineExtensionsLength = ReadNumber(dictionary, "LLE", dxPDFUndefinedNumber);
  FLeaderLineOffset = ReadNumber(dictionary, "LLO", dxPDFUndefinedNumber);
  FShowCaption = ReadBoolean(dictionary, "Cap", false);
  const std::string& intent = Intent();
  // The match is exact, and any other intent, or an empty one, gives liNone. Write adds no key for
  // this field, as it is only derived from Intent().
  FLineIntent = intent == "LineArrow" ? liArrow : intent == "LineDimension" ? liDimension : liNone;
  FCaptionPosition = ReadText(dictionary, "CP") == "Top" ? cpTop : cpInline;
  // The elements may be references, so each is resolved before its type is checked. A missing or
  // non-numeric element counts as 0: an array with the single number 5 gives (5, 0). Without an
  // array the offset stays as it was.
  if (auto* offset = PDFCast<TdxPDFArray>(Entry(dictionary, "CO"))) {
    auto number = [&](int index) {
      TdxPDFBase* value = index < offset->Count() ? TdxPDFNavigationUtils::Resolve(
                                                        GetRepository(), offset->GetElement(index))
                                                  : nullptr;
      return value && (value->ObjectType() == otInteger || value->ObjectType() == otDouble)
                 ? static_cast<float>(TdxPDFUtils::ConvertToDouble(value))
                 : 0.0f;
    };
    FCaptionOffset = TdxPointF(number(0), number(1));
  }
}

double TdxPDFLineAnnotation::LeaderLinesLength() {
  EnsureResolved();
  return FLeaderLinesLength;
}

double TdxPDFLineAnnotation::LeaderLineExtensionsLength() {
  EnsureResolved();
  return FLeaderLineExtensionsLength;
}

double TdxPDFLineAnnotation::LeaderLineOffset() {
  EnsureResolved();
  return FLeaderLineOffset;
}

bool TdxPDFLineAnnotation::ShowCaption() {
  EnsureResolved();
  return FShowCaption;
}

TdxPDFLineAnnotationIntent TdxPDFLineAnnotation::LineIntent() {
  EnsureResolved();
  return FLineIntent;
}

TdxPDFLineAnnotationCaptionPosition TdxPDFLineAnnotation::CaptionPosition() {
  EnsureResolved();
  return FCaptionPosition;
}

TdxPointF TdxPDFLineAnnotation::CaptionOffset() {
  EnsureResolved();
  return FCaptionOffset;
}

void TdxPDFLineAnnotation::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  TdxPDFUnclosedPathAnnotation::Write(helper, dictionary);
  // Compares with a distance of 1 and not for equality, so a value that differs from the undefined
  // number only by rounding still counts as undefined. NaN fails the test too and is not written.
  auto defined = [](double value) { return std::abs(value - dxPDFUndefinedNumber) >= 1; };
  if (defined(FLeaderLinesLength)) dictionary.Add("LL", FLeaderLinesLength);
  if (defined(FLeaderLineExtensionsLength)) dictionary.Add("LLE", FLeaderLineExtensionsLength);
  dictionary.Add("Cap", FShowCaption);
  if (defined(FLeaderLineOffset)) dictionary.Add("LLO", FLeaderLineOffset);
  // Inline needs no key, because the reader assumes it when "CP" is absent.
  if (FCaptionPosition == cpTop) dictionary.Add("CP", MakeRef<TdxPDFString>("Top"));
  dictionary.Add("CO",
                 MakeRef<TdxPDFArray>(std::vector<double>{FCaptionOffset.X, FCaptionOffset.Y}));
}

// TdxPDFPolygonAnnotation

void TdxPDFPolygonAnnotation::ReadAnnotationDictionary(TdxPDFDictionary* dictionary) {
  TdxPDFPathAnnotation::ReadAnnotationDictionary(dictionary);
  FBorderEffect = TdxPDFAnnotationBorderEffect::Parse(this, dictionary);
}

TdxPDFAnnotationBorderEffect* TdxPDFPolygonAnnotation::BorderEffect() {
  EnsureResolved();
  return FBorderEffect.get();
}

// Worked out from the intent text on each call, so there is no field to keep in step with it.
TdxPDFPolygonAnnotationIntent TdxPDFPolygonAnnotation::PolygonIntent() {
  const std::string& intent = Intent();
  return intent == "PolygonCloud"       ? piPolygonCloud
         : intent == "PolygonDimension" ? piPolygonDimension
                                        : piNone;
}

void TdxPDFPolygonAnnotation::Write(TdxPDFWriterHelper& helper,
                                    TdxPDFWriterDictionary& dictionary) {
  TdxPDFPathAnnotation::Write(helper, dictionary);
  // The effect is null when parsing gave none, and then no "BE" is added.
  if (FBorderEffect) dictionary.AddInline("BE", FBorderEffect.get());
}
