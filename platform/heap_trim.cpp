/*
 * Wraps glibc's malloc_trim, keeping no spare memory at the heap's top.
 */
#include "platform/heap_trim.h"

#include <malloc.h>

namespace HeapTrim {

void GiveBackFreePages() {
  malloc_trim(0);
}

}  // namespace HeapTrim
