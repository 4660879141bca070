#pragma once

#include <cstddef>

// Keeps a file mapping readable when the file shrinks under it: a SIGBUS in a
// registered mapping replaces the pages from the fault to the mapping's end by
// zero pages, and the read goes on. A SIGBUS anywhere else keeps its previous
// handling. The table is fixed and lock-free, so the handler may walk it.
class TMappingGuard {
 public:
  // The slot of the range, or -1 when the table is full (the range is then unguarded).
  static int Register(const void* address, size_t length);
  static void Unregister(int slot);
};
