#pragma once

// The engine's one initialisation, at the top of the engine: the lower
// layers' seams filled by the layers above them. The image filters go into
// the stream-filter registry, the font classes become the fonts the document
// layer makes (and each repository gets its font storage), Type 3 glyph
// procedures are parsed by the content-stream parser, and the field kinds
// and their appearance builders go into the form's field factory and the
// appearance updaters, so that every form read from then on, through the
// catalog or the form interface, has typed fields. Every program that reads
// documents calls it once, before the first document is opened; calling it
// again does nothing.
class TdxPDFEngine {
 public:
  static void Initialize();
};
