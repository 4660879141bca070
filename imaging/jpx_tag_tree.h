#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// A tag tree of a precinct: values of a grid of code-blocks coded from the
// root down, each node at most its children's minimum.
class TdxJPXTagTree {
 public:
  TdxJPXTagTree(int width, int height);
  // The value of leaf (x, y) when it is at most threshold - 1, else a value
  // of at least threshold; readBit gives the header's next bit.
  int Decode(int x, int y, int threshold, const std::function<int()>& readBit);
  int LevelCount() const { return int(FData.size()); }

 private:
  struct TdxJPXTagTreeNode {
    int FLow = 0;  // the value is known to be at least this
    bool FIsDefined = false;
  };
  struct TLevel {
    int Width, Height;
    std::vector<TdxJPXTagTreeNode> Nodes;
  };
  // Leaves first, the 1 × 1 root last.
  std::vector<TLevel> FData;
};
