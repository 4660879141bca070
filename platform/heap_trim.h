#pragma once

// Gives the kernel back the free memory inside the heaps of every thread:
// after much is freed at once (the content of pages far from the view), the
// heaps keep the pages otherwise, and the process stays as large as it was.
namespace HeapTrim {

void GiveBackFreePages();

}  // namespace HeapTrim
