#pragma once

#include <unordered_set>
#include <vector>

#include "pdf/base/objects/referenced_object.h"

class TdxPDFDocument;
class TdxPDFPage;

// What pages far from the view give back, in one pass: the decoded images
// drawn only on them, their parsed commands (a far page drawn, selected or
// searched again parses its content again) and the file's pages read into
// memory (read from the file again when touched). Made on the GUI thread over
// the pages near the view then; run once on any thread while the document
// lives. A page being drawn keeps its commands, and so do changed ones.
class TdxPDFFarContentRelease {
 public:
  // Pages first - near .. last + near are near.
  TdxPDFFarContentRelease(TdxPDFDocument* document, int first, int last, int near);
  // Once: the far pages are let go at its end, while the document lives.
  void Run();

 private:
  TdxPDFDocument* FDocument;
  std::unordered_set<const TdxPDFPage*> FNear;
  // The far pages read so far, held while the pass runs.
  std::vector<RefPtr<TdxPDFPage>> FFar;
};
