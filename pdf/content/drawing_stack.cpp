/*
 * Keeps drawing from recursing without end and within its budget: an entry holds its object on the
 * stack until its scope ends, and counters limit the off-screen bitmaps of one export.
 */
#include "pdf/content/drawing_stack.h"
#include "pdf/content/content_limits.h"

#include <algorithm>

TdxPDFDrawingStack::TEntry::TEntry(TdxPDFDrawingStack& stack, const void* object) : FStack(stack) {
  if (!object || !stack.CanEnter(object)) return;
  stack.FObjects.push_back(object);
  FEntered = true;
}

// Pops whatever is last, so entries must end in the reverse order of their making, as nested
// scopes do.
TdxPDFDrawingStack::TEntry::~TEntry() {
  if (FEntered) FStack.FObjects.pop_back();
}

bool TdxPDFDrawingStack::Contains(const void* object) const {
  return std::find(FObjects.begin(), FObjects.end(), object) != FObjects.end();
}

bool TdxPDFDrawingStack::CanEnter(const void* object) const {
  return Depth() < TdxPDFContentLimits::MaxDrawingDepth && !Contains(object);
}

// Compares with what is left of the budget, since adding a huge count to OffscreenPixels could
// overflow.
bool TdxPDFDrawingStack::CanTakeOffscreen(int64_t pixels) const {
  return pixels >= 0 && OffscreenBitmaps < TdxPDFContentLimits::MaxOffscreenBitmaps &&
         pixels <= TdxPDFContentLimits::MaxOffscreenPixels - OffscreenPixels;
}

bool TdxPDFDrawingStack::TakeOffscreen(int64_t pixels) {
  if (!CanTakeOffscreen(pixels)) return false;
  ++OffscreenBitmaps;
  OffscreenPixels += pixels;
  return true;
}

void TdxPDFDrawingStack::ResetBudgets() {
  ExecutedCommands = 0;
  FormDraws = 0;
  OffscreenBitmaps = 0;
  OffscreenPixels = 0;
  CommandErrors = 0;
  Stopped = false;
}
