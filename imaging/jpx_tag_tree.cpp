/*
 * Decodes a grid of values bit by bit: the constructor halves the grid until one node is left, and
 * Decode walks from that root to a leaf, leaving what it learns in the nodes so that later calls
 * read no bit twice.
 */
#include "imaging/jpx_tag_tree.h"

TdxJPXTagTree::TdxJPXTagTree(int width, int height) {
  while (true) {
    FData.push_back({width, height, std::vector<TdxJPXTagTreeNode>(size_t(width) * height)});
    if (width <= 1 && height <= 1) break;
    width = (width + 1) / 2;
    height = (height + 1) / 2;
  }
}

int TdxJPXTagTree::Decode(int x, int y, int threshold, const std::function<int()>& readBit) {
  // The path from the leaf to the root, walked from the root.
  TdxJPXTagTreeNode* path[40];
  int depth = 0;
  for (TLevel& level : FData) {
    path[depth++] = &level.Nodes[size_t(y) * level.Width + x];
    x >>= 1;
    y >>= 1;
  }
  int low = 0;
  for (int i = depth - 1; i >= 0; --i) {
    TdxJPXTagTreeNode& node = *path[i];
    // A child is never below its parent, so its search starts there.
    if (node.FLow < low) node.FLow = low;
    while (!node.FIsDefined && node.FLow < threshold) {
      if (readBit())
        node.FIsDefined = true;
      else
        ++node.FLow;
    }
    low = node.FLow;
    if (!node.FIsDefined) return low;  // not known below the threshold
  }
  return low;
}
