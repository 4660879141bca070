#pragma once

// Enumerations of the object model that the utilities name and convert.
enum TdxPDFVersion { v1_0, v1_1, v1_2, v1_3, v1_4, v1_5, v1_6, v1_7 };

enum TdxPDFRenderingIntent {
  riAbsoluteColorimetric,
  riRelativeColorimetric,
  riSaturation,
  riPerceptual
};
