#pragma once

#include <cstddef>
#include <typeinfo>
#include <unordered_set>
#include <vector>

#include "pdf/base/objects/referenced_object.h"

// Keeps every array and dictionary a PostScript run has put on a stack, so
// that the reference cycles a program can build (a dictionary defined in
// itself, an array put into itself) are broken instead of leaking.
// Collect empties the containers that only the tracked containers hold, and
// lets go of those nobody else holds; a container held from outside (a
// stack, a parsed program, a caller) stays whole, with what it reaches.
class TdxPDFPostScriptContainerTracker {
 public:
  // Records an array or dictionary; other objects are ignored. Collects when
  // the record grows past its threshold.
  void Track(TdxPDFReferencedObject* object);
  void Collect();
  size_t Count() const { return FContainers.size(); }

 private:
  // Whether objects of the exact dynamic type are arrays, dictionaries or
  // font programs, by the address of their type_info: the casts, which fail
  // for most of what a run pushes (names, strings), are tried once a type.
  struct TTypeSlot {
    const std::type_info* Type = nullptr;
    bool Container = false;
  };
  static constexpr size_t kTypeSlots = 64;
  bool IsContainer(const TdxPDFReferencedObject* object);

  TTypeSlot FTypes[kTypeSlots];
  std::unordered_set<const TdxPDFReferencedObject*> FSeen;
  std::vector<RefPtr<TdxPDFReferencedObject>> FContainers;
  size_t FThreshold = 4096;
};
