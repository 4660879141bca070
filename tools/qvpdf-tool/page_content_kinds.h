#pragma once
// What a page's content draws besides plain vector graphics, read from its
// commands through the engine's parser (forms, patterns and groups included).
#include <string>

class TdxPDFPage;

// A comma-separated list of "text", "image", "shading", "pattern",
// "softmask", "blend", "annotations"; "vector" when there is none of them.
// With details, a space and a second list follows when the page has any:
// font types ("font:Type1", "font:TrueType/substitute" for a font without
// its program, "font:Type3", "font:vertical"), image filters and masks
// ("image:DCTDecode", "image:raw", "image:stencil", "image:smask", ...),
// "shading:N" by type and "shading:mesh", "pattern:tiling" and
// "pattern:shading", "group", "alpha", "blend:drawn" or
// "blend:unsupported", "optional-content", "clip", "fill:flat-rectangle"
// (a rectangle of no width or height filled), "stroke:zero" and
// "stroke:thin" (narrower than a pixel at 72 dpi), "page:rotate",
// "page:cropbox", "page:userunit".
std::string ClassifyPageContent(TdxPDFPage* page, bool details = false);
