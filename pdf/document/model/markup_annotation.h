/*
 * Declares the markup annotation family and the border effect object some of its members own. The
 * common base holds author, subject, opacity and reply data, and the kinds below add their own
 * entries through the two overrides ReadAnnotationDictionary and Write. Getters are not const
 * because they may first have to resolve the annotation. Each concrete kind carries its PDF
 * subtype name as ClassTypeName and returns it from GetTypeName. Kinds without entries of their
 * own come from one template instead of hand-written classes.
 */
#pragma once

#include <string>
#include <vector>

#include "pdf/document/model/action_annotation.h"
#include "pdf/document/model/file_attachment.h"

// /BE: the border effect of shapes, free text and polygons.
class TdxPDFAnnotationBorderEffect : public TdxPDFObject {
 public:
  using TdxPDFObject::TdxPDFObject;
  using TdxPDFObject::Write;
  // The effect of the annotation dictionary's /BE; null without one.
  static RefPtr<TdxPDFAnnotationBorderEffect> Parse(TdxPDFObject* parent,
                                                    TdxPDFDictionary* annotation);
  // Within 0 to 2 after reading; 0 when the entry is missing or no number.
  double Intensity() const { return FIntensity; }
  TdxPDFAnnotationBorderEffectStyle Style() const { return FStyle; }
  RefPtr<TdxPDFBase> CreateWriterObject(TdxPDFWriterHelper& helper) override;

 protected:
  // Sets both fields on every call, so nothing remains from an earlier read.
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  double FIntensity = 0;
  TdxPDFAnnotationBorderEffectStyle FStyle = esNo;
};

// Annotations with an author, a subject and an opacity.
class TdxPDFMarkupAnnotation : public TdxPDFActionAnnotation {
 public:
  using TdxPDFActionAnnotation::TdxPDFActionAnnotation;
  // A null date when the dictionary has no date string.
  const TdxPDFDateTime& CreationDate();
  double Opacity();
  const std::string& RichText();
  const std::string& Subject();
  const std::string& Title();
  // The raw /IT text. Free text annotations also offer it as an enum through FreeTextIntent.
  const std::string& Intent();
  // The title, CR LF and the contents; empty without contents.
  std::string Hint();
  // The annotation of the same page this one replies to (/IRT); null for none.
  RefPtr<TdxPDFCustomAnnotation> InReplyTo();
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  // Overrides must call the parent version first, because later steps use what it has filled.
  void ReadAnnotationDictionary(TdxPDFDictionary* dictionary) override;
  // Adds /RD unless the padding is null; shared by the free text and shape writers.
  void WritePadding(TdxPDFWriterDictionary& dictionary, const TdxPDFRectangle& padding);

 private:
  // Kept, not the annotation: the page's annotation objects are made on demand.
  RefPtr<TdxPDFDictionary> FInReplyTo;
  TdxPDFDateTime FCreationDate;
  // Fully opaque until /CA says otherwise; reading also uses this value as its fallback.
  double FOpacity = 1;
  std::string FRichText, FSubject, FTitle, FIntent;
};

// A note: an icon that opens a pop-up.
class TdxPDFTextAnnotation : public TdxPDFMarkupAnnotation {
 public:
  static constexpr std::string_view ClassTypeName = "Text";
  using TdxPDFMarkupAnnotation::TdxPDFMarkupAnnotation;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  const std::string& IconName();
  bool IsOpened();
  const std::string& State();
  const std::string& StateModel();
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void ReadAnnotationDictionary(TdxPDFDictionary* dictionary) override;

 private:
  // Stays in place when /Name is missing or empty, and is then written out as the name.
  std::string FIconName = "None";
  bool FIsOpened = false;
  std::string FState, FStateModel;
};

// The order is part of the file format: Write casts the value straight to the /Q number, so left
// must stay 0, centred 1 and right 2.
enum TdxPDFTextJustify { tjLeftJustified, tjCentered, tjRightJustified };

// Text drawn on the page. Only its stored appearance is drawn.
class TdxPDFFreeTextAnnotation : public TdxPDFTextAnnotation {
 public:
  static constexpr std::string_view ClassTypeName = "FreeText";
  using TdxPDFTextAnnotation::TdxPDFTextAnnotation;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  const std::string& DefaultAppearance();
  const std::string& DefaultStyle();
  // Derived from Intent() while reading; an unknown intent gives aiFreeText.
  TdxPDFFreeTextAnnotationIntent FreeTextIntent();
  TdxPDFTextJustify TextJustify();
  TdxPDFRectangle Padding();
  // The annotation keeps ownership, so the pointer must not be deleted or held longer than the
  // annotation. It is null without a border effect.
  TdxPDFAnnotationBorderEffect* BorderEffect();
  // The numbers of /CL in file order; empty without a callout, and then not written.
  const std::vector<double>& Callout();
  TdxPDFAnnotationLineEndingStyle CalloutStartLineEnding();
  TdxPDFAnnotationLineEndingStyle CalloutFinishLineEnding();
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void ReadAnnotationDictionary(TdxPDFDictionary* dictionary) override;

 private:
  std::string FDefaultAppearance, FDefaultStyle;
  TdxPDFFreeTextAnnotationIntent FFreeTextIntent = aiFreeText;
  TdxPDFTextJustify FTextJustify = tjLeftJustified;
  TdxPDFRectangle FPadding;
  RefPtr<TdxPDFAnnotationBorderEffect> FBorderEffect;
  std::vector<double> FCallout;
  // Read and written as a pair under one /LE entry.
  TdxPDFAnnotationLineEndingStyle FCalloutStart = lesNone, FCalloutFinish = lesNone;
};

// A file attached at a point of the page.
class TdxPDFFileAttachmentAnnotation : public TdxPDFMarkupAnnotation {
 public:
  static constexpr std::string_view ClassTypeName = "FileAttachment";
  using TdxPDFMarkupAnnotation::TdxPDFMarkupAnnotation;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  const std::string& Description();
  // The first text found among the file name keys; empty if there is none.
  const std::string& FileName();
  const std::string& IconName();
  // Owned by the annotation; null unless /FS is a dictionary and a catalog was there when it was
  // read.
  TdxPDFFileSpecification* GetFileSpecification();
  // The attachment of the file specification; null without one.
  TdxPDFFileAttachment* Attachment();
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void ReadAnnotationDictionary(TdxPDFDictionary* dictionary) override;

 private:
  std::string FDescription, FFileName, FFileSystem;
  // The fallback icon when the dictionary names none.
  std::string FIconName = "PushPin";
  RefPtr<TdxPDFFileSpecification> FFileSpecification;
};

// Square and Circle.
class TdxPDFShapeAnnotation : public TdxPDFMarkupAnnotation {
 public:
  using TdxPDFMarkupAnnotation::TdxPDFMarkupAnnotation;
  TdxPDFAnnotationBorderEffect* BorderEffect();
  // Null colour until /IC has been read.
  const TdxPDFColor& InteriorColor();
  TdxPDFRectangle Padding();
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void ReadAnnotationDictionary(TdxPDFDictionary* dictionary) override;

 private:
  RefPtr<TdxPDFAnnotationBorderEffect> FBorderEffect;
  TdxPDFColor FInteriorColor = TdxPDFColor::Null();
  TdxPDFRectangle FPadding;
};

// Differs from the square only in its type name; reading and writing are those of the shape base.
class TdxPDFCircleAnnotation : public TdxPDFShapeAnnotation {
 public:
  static constexpr std::string_view ClassTypeName = "Circle";
  using TdxPDFShapeAnnotation::TdxPDFShapeAnnotation;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
};

class TdxPDFSquareAnnotation : public TdxPDFShapeAnnotation {
 public:
  static constexpr std::string_view ClassTypeName = "Square";
  using TdxPDFShapeAnnotation::TdxPDFShapeAnnotation;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
};

// Free-hand strokes: one point list per stroke, in page coordinates.
class TdxPDFInkAnnotation : public TdxPDFMarkupAnnotation {
 public:
  static constexpr std::string_view ClassTypeName = "Ink";
  using TdxPDFMarkupAnnotation::TdxPDFMarkupAnnotation;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  // A stroke may be empty: one with an odd number of coordinates or a bad value keeps its position
  // without points.
  const std::vector<std::vector<TdxPointF>>& Inks();
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void ReadAnnotationDictionary(TdxPDFDictionary* dictionary) override;

 private:
  std::vector<std::vector<TdxPointF>> FInks;
};

// Kinds with nothing of their own beyond their parents.
template <const char* KindName, class Base>
class TdxPDFPlainAnnotation : public Base {
 public:
  // The view is built from the template argument, so its length is found at compile time and it
  // points at an array that lives as long as the program.
  static constexpr std::string_view ClassTypeName = KindName;
  using Base::Base;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
};

namespace dxPDFAnnotationNames {
// A string literal cannot be a template argument, so the names are arrays with linkage. Being
// inline, each is one object across the program, and the aliases below mean the same type in every
// source file.
inline constexpr char Redact[] = "Redact";
inline constexpr char Stamp[] = "Stamp";
inline constexpr char Caret[] = "Caret";
// Movie and Watermark are bound below to the custom annotation base, not the markup one, so they
// have no title, subject or opacity from this family.
inline constexpr char Movie[] = "Movie";
inline constexpr char Watermark[] = "Watermark";
}  // namespace dxPDFAnnotationNames

using TdxPDFRedactAnnotation =
    TdxPDFPlainAnnotation<dxPDFAnnotationNames::Redact, TdxPDFMarkupAnnotation>;
using TdxPDFStampAnnotation =
    TdxPDFPlainAnnotation<dxPDFAnnotationNames::Stamp, TdxPDFMarkupAnnotation>;
using TdxPDFCaretAnnotation =
    TdxPDFPlainAnnotation<dxPDFAnnotationNames::Caret, TdxPDFMarkupAnnotation>;
using TdxPDFMovieAnnotation =
    TdxPDFPlainAnnotation<dxPDFAnnotationNames::Movie, TdxPDFCustomAnnotation>;
using TdxPDFWatermarkAnnotation =
    TdxPDFPlainAnnotation<dxPDFAnnotationNames::Watermark, TdxPDFCustomAnnotation>;
