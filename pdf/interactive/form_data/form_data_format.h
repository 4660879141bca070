#pragma once

#include <string_view>

class TStream;

// The formats of form data files.
enum TdxPDFFormDataFormat { dfFDF, dfXFDF, dfXML, dfTXT };

// The format a file is saved in, from its name's extension: "xml", "xfd" and
// "fdf" (any case) give XML, XFDF and FDF; anything else (".xfdf" and no
// extension included) gives text.
TdxPDFFormDataFormat GetFormDataFormatByExtension(std::string_view fileName);

// The format of the data at the stream's position, from its first 50 bytes
// (a UTF-8 byte order mark skipped): "%FDF-" gives FDF, "<?xml" XML (both
// ignoring case), anything else text; XFDF is read as XML. The position is
// restored.
TdxPDFFormDataFormat DetectFormDataFormat(TStream& stream);
