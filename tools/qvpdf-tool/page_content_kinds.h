#pragma once
// What a page's content draws besides plain vector graphics, read from its
// commands through the engine's parser (forms and groups included).
#include <string>

class TdxPDFPage;

// A comma-separated list of "text", "image", "shading", "pattern",
// "softmask", "blend", "annotations"; "vector" when there is none of them.
std::string ClassifyPageContent(TdxPDFPage* page);
