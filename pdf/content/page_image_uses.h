#pragma once

#include <cstdint>
#include <unordered_map>

class TdxPDFCommandList;
class TdxPDFDocumentImage;

// How many times a page's commands draw each image, the forms they draw
// included (a form as often as it is drawn): a page drawn once wants an
// image's decoded raster only until its last use. Images drawn in other ways
// (pattern cells, glyph procedures, annotation appearances, groups drawn off
// screen) are not counted, so they are kept to the page's end as before; a
// count that would pass its budget gives up, and then no use is the last.
class TdxPDFPageImageUses {
 public:
  // Counts the page's uses afresh (none for null commands).
  void Count(TdxPDFCommandList* commands);
  // One use of the image drawn; true when it was the last one counted.
  bool Drawn(TdxPDFDocumentImage* image);
  void Clear();
  // The uses counted and not drawn yet; 0 for an image not counted.
  int64_t UsesLeft(TdxPDFDocumentImage* image) const;
  bool IsComplete() const { return FComplete; }

 private:
  void CountList(TdxPDFCommandList* commands, int depth);

  std::unordered_map<TdxPDFDocumentImage*, int64_t> FUses;
  int64_t FVisits = 0;
  bool FComplete = false;
};
