#pragma once

// The enumerations of graphics attributes and a few other small shared kinds.
// Values count from 0 in the order given; some are stored as those numbers.

enum TdxPDFLineCapStyle { lcsButt, lcsRound, lcsProjectingSquare };

enum TdxPDFLineJoinStyle { ljsMiter, ljsRound, ljsBevel };

// The second value keeps its historical spelling.
enum TdxPDFTextRenderingMode {
  trmFill,
  trdStroke,
  trmFillAndStroke,
  trmInvisible,
  trmFillAndClip,
  trmStrokeAndClip,
  trmFillStrokeAndClip,
  trmClip
};

enum TdxPDFRenderingIntent {
  riAbsoluteColorimetric,
  riRelativeColorimetric,
  riSaturation,
  riPerceptual
};

enum TdxPDFBlendMode {
  bmNormal,
  bmCompatible,
  bmMultiply,
  bmScreen,
  bmOverlay,
  bmDarken,
  bmLighten,
  bmColorDodge,
  bmColorBurn,
  bmHardLight,
  bmSoftLight,
  bmDifference,
  bmExclusion,
  bmHue,
  bmSaturation,
  bmColor,
  bmLuminosity
};

enum TdxPDFPixelFormat { pfUnknown, pfGray1bit, pfGray8bit, pfArgb24bpp, pfArgb32bpp };

enum TdxPDFVersion { v1_0, v1_1, v1_2, v1_3, v1_4, v1_5, v1_6, v1_7 };

enum TdxPDFAnnotationBorderEffectStyle { esNo, esCloudy };

enum TdxPDFFreeTextAnnotationIntent { aiFreeText, aiFreeTextCallout, aiFreeTextTypeWriter };

enum TdxPDFInteractiveFormFieldType {
  ftUnknown,
  ftNode,
  ftPushButton,
  ftCheckBox,
  ftRadioGroup,
  ftListBox,
  ftComboBox,
  ftText,
  ftSignature
};
