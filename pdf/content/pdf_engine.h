#pragma once

// The engine's one initialisation: the lower layers' seams filled by the
// layers above them. The image filters go into the stream-filter registry,
// the font classes become the fonts the document layer makes (and each
// repository gets its font storage), and Type 3 glyph procedures are parsed
// by the content-stream parser. Every program that reads documents calls it
// once, before the first document is opened; calling it again does nothing.
class TdxPDFEngine {
 public:
  static void Initialize();
};
