/*
 * Frees PostScript containers that refer to each other in cycles, which reference counting alone
 * cannot release. Track records each container once, holding a reference, and starts Collect when
 * the record reaches a threshold. Collect works out which containers are still held from outside,
 * keeps everything reachable from those and empties the rest. FSeen and FContainers describe the
 * same set and must change together.
 */
#include "pdf/postscript/postscript_container_tracker.h"

#include <unordered_map>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/postscript/postscript_objects.h"

namespace {

// Must cover each type that IsContainer accepts; references not visited here would look like
// outside ones and keep their targets alive. Children may be null.
template <class F>
void ForEachChild(TdxPDFReferencedObject* container, F f) {
  if (auto* array = dynamic_cast<TdxPDFArray*>(container)) {
    for (const auto& element : array->ElementList()) f(element.get());
  } else if (auto* dictionary = dynamic_cast<TdxPDFPostScriptDictionary*>(container)) {
    for (int i = 0; i < dictionary->Count(); ++i) f(dictionary->GetItem(i)->Value());
  } else if (auto* font = dynamic_cast<TdxPDFPostScriptFontProgram*>(container)) {
    f(font->FontDictionary());
  }
}

// Font programs are left alone; cycles through them are cut at the arrays and dictionaries.
void Empty(TdxPDFReferencedObject* container) {
  if (auto* array = dynamic_cast<TdxPDFArray*>(container))
    array->Clear();
  else if (auto* dictionary = dynamic_cast<TdxPDFPostScriptDictionary*>(container))
    dictionary->Clear();
}

}  // namespace

bool TdxPDFPostScriptContainerTracker::IsContainer(const TdxPDFReferencedObject* object) {
  const std::type_info* type = &typeid(*object);
  // A small cache by type, which saves the casts below. Two types that share a slot merely replace
  // each other, as the stored type is compared first. The object must not be null.
  TTypeSlot& slot = FTypes[(reinterpret_cast<uintptr_t>(type) >> 4) % kTypeSlots];
  if (slot.Type != type) {
    slot.Type = type;
    slot.Container = dynamic_cast<const TdxPDFArray*>(object) ||
                     dynamic_cast<const TdxPDFPostScriptDictionary*>(object) ||
                     dynamic_cast<const TdxPDFPostScriptFontProgram*>(object);
  }
  return slot.Container;
}

void TdxPDFPostScriptContainerTracker::Track(TdxPDFReferencedObject* object) {
  if (!object || PostScriptIsPlainValue(object) || !IsContainer(object)) return;
  // A second entry would add another reference and upset the count in Collect.
  if (!FSeen.insert(object).second) return;
  FContainers.emplace_back(object);
  if (FContainers.size() >= FThreshold) {
    Collect();
    // Grows with the survivors, so that a large live set is not rescanned too often: 1000 kept
    // containers give 6096.
    FThreshold = FContainers.size() * 2 + 4096;
  }
}

void TdxPDFPostScriptContainerTracker::Collect() {
  // References from tracked containers to tracked containers.
  std::unordered_map<const TdxPDFReferencedObject*, int32_t> internal;
  for (const auto& container : FContainers)
    ForEachChild(container.get(), [&](TdxPDFReferencedObject* child) {
      // Counts references, not holders: an array with the same dictionary twice adds 2.
      if (child && FSeen.count(child)) ++internal[child];
    });
  // Held from outside: more references than the record's one and the internal ones.
  std::unordered_set<const TdxPDFReferencedObject*> live;
  std::vector<TdxPDFReferencedObject*> pending;
  for (const auto& container : FContainers) {
    auto it = internal.find(container.get());
    int32_t inside = it == internal.end() ? 0 : it->second;
    // An array that holds only itself has 2 references, the record's and its own, so 2 > 1 + 1
    // fails and it is garbage. One more from outside makes 3 and keeps it.
    if (container->GetReferenceCount() > 1 + inside && live.insert(container.get()).second)
      pending.push_back(container.get());
  }
  // An explicit list instead of recursion, so deep nesting cannot exhaust the call stack.
  while (!pending.empty()) {
    TdxPDFReferencedObject* container = pending.back();
    pending.pop_back();
    ForEachChild(container, [&](TdxPDFReferencedObject* child) {
      if (child && FSeen.count(child) && live.insert(child).second) pending.push_back(child);
    });
  }
  std::vector<RefPtr<TdxPDFReferencedObject>> kept;
  for (auto& container : FContainers) {
    if (live.count(container.get())) {
      kept.push_back(std::move(container));
    } else {
      Empty(container.get());
    }
  }
  // Emptied containers go with the old record, after every cycle is broken.
  FSeen.clear();
  for (const auto& container : kept) FSeen.insert(container.get());
  // The old record is released when the function returns, by which time both members already
  // describe the survivors.
  std::vector<RefPtr<TdxPDFReferencedObject>> dropped = std::move(FContainers);
  FContainers = std::move(kept);
}
