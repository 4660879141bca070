#pragma once

#include "platform/bytes.h"

// The file identifier: the two strings of the trailer's /ID.
struct TdxPDFDocumentID {
  TBytes First;
  TBytes Second;
};
