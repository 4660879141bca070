#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "pdf/document/model/action.h"
#include "pdf/document/model/custom_annotation.h"
#include "pdf/document/model/destination.h"
#include "pdf/document/repository/reader_dictionary.h"

// Annotations that may do something when clicked: an action (/A) or a destination (/Dest).
class TdxPDFActionAnnotation : public TdxPDFCustomAnnotation {
 public:
  using TdxPDFCustomAnnotation::TdxPDFCustomAnnotation;
  TdxPDFCustomAction* Action();
  void SetAction(RefPtr<TdxPDFCustomAction> action);
  TdxPDFDestinationInfo* DestinationInfo();
  // The destination of /Dest (a name looked up once); null without one.
  TdxPDFCustomDestination* GetDestination();
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void ReadAnnotationDictionary(TdxPDFDictionary* dictionary) override;

 private:
  RefPtr<TdxPDFCustomAction> FAction;
  RefPtr<TdxPDFDestinationInfo> FDestinationInfo;
  bool FActionChanged = false;
};

// A hyperlink.
class TdxPDFLinkAnnotation : public TdxPDFActionAnnotation {
 public:
  static constexpr std::string_view ClassTypeName = "Link";
  using TdxPDFActionAnnotation::TdxPDFActionAnnotation;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  // The URI of a URI action; empty otherwise.
  std::string Hint();
};

enum TdxPDFIconScalingCircumstances {
  iscAlways,
  iscBiggerThanAnnotationRectangle,
  iscSmallerThanAnnotationRectangle,
  iscNever
};
enum TdxPDFIconScalingType { istProportional, istAnamorphic };

// /IF: how a button's icon fits its rectangle.
class TdxPDFIconFit : public TdxPDFObject {
 public:
  using TdxPDFObject::TdxPDFObject;
  using TdxPDFObject::Write;
  bool FitToAnnotationBounds() const { return FFitToAnnotationBounds; }
  double HorizontalPosition() const { return FHorizontalPosition; }
  double VerticalPosition() const { return FVerticalPosition; }
  TdxPDFIconScalingCircumstances ScalingCircumstances() const { return FScalingCircumstances; }
  TdxPDFIconScalingType ScalingType() const { return FScalingType; }
  RefPtr<TdxPDFBase> CreateWriterObject(TdxPDFWriterHelper& helper) override;

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  bool FFitToAnnotationBounds = false;
  double FHorizontalPosition = 0.5, FVerticalPosition = 0.5;
  TdxPDFIconScalingCircumstances FScalingCircumstances = iscAlways;
  TdxPDFIconScalingType FScalingType = istProportional;
};

enum TdxPDFButtonStyle { bfsCircle, bfsCheck, bfsStar, bfsCross, bfsDiamond, bfsSquare };

// /MK: a widget's captions, colours, icons and rotation.
class TdxPDFWidgetAppearanceCharacteristics : public TdxPDFObject {
 public:
  using TdxPDFObject::TdxPDFObject;
  using TdxPDFObject::Write;
  const std::string& Caption() const { return FCaption; }
  const std::string& AlternateCaption() const { return FAlternateCaption; }
  const std::string& RolloverCaption() const { return FRolloverCaption; }
  const TdxPDFColor& BackgroundColor() const { return FBackgroundColor; }
  const TdxPDFColor& BorderColor() const { return FBorderColor; }
  int RotationAngle() const { return FRotationAngle; }
  int TextPosition() const { return FTextPosition; }
  // /I as read (a form or an image, or a reference to one); null without one.
  TdxPDFBase* NormalIcon() const { return FNormalIcon.get(); }
  // Made on first use.
  TdxPDFIconFit* IconFit();
  void SetButtonCaption(TdxPDFButtonStyle style);
  RefPtr<TdxPDFBase> CreateWriterObject(TdxPDFWriterHelper& helper) override;

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  std::string FCaption, FAlternateCaption, FRolloverCaption;
  TdxPDFColor FBackgroundColor = TdxPDFColor::Null(), FBorderColor = TdxPDFColor::Null();
  int FRotationAngle = 0;
  int FTextPosition = 0;
  RefPtr<TdxPDFIconFit> FIconFit;
  // The icon entries as read (/I, /RI, /IX): written back as they were.
  RefPtr<TdxPDFBase> FNormalIcon, FRolloverIcon, FAlternateIcon;
};

// A form field's place on a page. The field itself belongs to the form.
class TdxPDFWidgetAnnotation : public TdxPDFActionAnnotation {
 public:
  static constexpr std::string_view ClassTypeName = "Widget";
  using TdxPDFActionAnnotation::TdxPDFActionAnnotation;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  TdxPDFAnnotationHighlightingMode HighlightingMode();
  // Never null: an empty one without /MK.
  TdxPDFWidgetAppearanceCharacteristics* AppearanceCharacteristics();
  // /BS, else a default one, so never null.
  TdxPDFAnnotationBorderStyle* WidgetBorderStyle();
  double BorderWidth() { return WidgetBorderStyle()->Width(); }
  TdxPDFButtonStyle ButtonStyle();
  // The box of the appearance: width and height of /Rect, exchanged for a
  // rotation of 90 or 270.
  TdxPDFRectangle AppearanceBBox() override;
  // The box inside the border.
  TdxPDFRectangle AppearanceContentRectangle();
  // The state of the normal appearance that means on ("Off" without one).
  std::string GetOnAppearanceName();
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void ReadAnnotationDictionary(TdxPDFDictionary* dictionary) override;

 private:
  TdxPDFAnnotationHighlightingMode FHighlightingMode = ahmNone;
  // The defaults below are made on first use by whichever thread builds an
  // appearance first (the render thread's, the window's for a save), once
  // and kept. A leaf lock.
  std::mutex FDefaultsLock;
  RefPtr<TdxPDFWidgetAppearanceCharacteristics> FAppearanceCharacteristics;
  RefPtr<TdxPDFAnnotationBorderStyle> FDefaultBorderStyle;
  int32_t FRotationAngle = dxPDFUndefinedNumber;
};
