#pragma once
// How the navigation commands show where a bookmark or link goes.
#include <string>

#include "pdf/document/model/action.h"

// "page N" (from 1) with the destination's kind, "uri U", "named N",
// "remote FILE", "action KIND", "page -" for a destination that goes to no
// page of the document, or "-" for nothing.
std::string DescribeOperation(const TdxPDFInteractiveOperation& operation);
// Text with control characters shown as spaces, so that one item stays one line.
std::string OneLine(const std::string& text);
