/*
 * Gives names to the standard containers used for lookups and lists, and adds one dictionary class
 * that can take over another's contents.
 */
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/bytes.h"
#include "platform/geometry.h"

// Plain collections named by the engine.
template <class T>
using TdxPDFObjectIndex = std::unordered_map<int32_t, T*>;
using TdxPDFByteStringDictionary = std::unordered_map<uint8_t, std::string>;
using TdxPDFBytesList = std::vector<TBytes>;
using TdxPDFIntegerIntegerDictionary = std::unordered_map<int32_t, int32_t>;
using TdxPDFIntegerDoubleDictionary = std::unordered_map<int32_t, double>;
using TdxPDFIntegerStringDictionary = std::unordered_map<int32_t, std::string>;
using TdxPDFStringIntegerDictionary = std::unordered_map<std::string, int32_t>;
using TdxPDFStringSmallIntegerDictionary = std::unordered_map<std::string, int16_t>;
using TdxPDFStringStringDictionary = std::unordered_map<std::string, std::string>;
using TdxPDFWordDictionary = std::unordered_map<std::string, uint16_t>;
using TdxPDFPointFList = std::vector<TdxPointF>;
using TdxPDFRectFList = std::vector<TdxRectF>;
using TdxPDFPointerHashSet = std::unordered_set<const void*>;
using TdxPDFStringHashSet = std::unordered_set<std::string>;
// The values are plain pointers: erasing an entry or destroying the map frees no object, so
// something else has to own them.
template <class T>
using TdxPDFIntegerObjectDictionary = std::unordered_map<int32_t, T*>;
template <class T>
using TdxPDFStringObjectDictionary = std::unordered_map<std::string, T*>;
// Enumerates its keys in ascending order.
using TdxPDFSortedIntegerStringDictionary = std::map<int32_t, std::string>;

// Inherits the whole map interface publicly; as the standard map has no virtual destructor, it
// must not be deleted through a pointer to the base.
class TdxPDFSmallIntegerDictionary : public std::unordered_map<int16_t, int16_t> {
 public:
  // Replaces rather than merges: a key held here but absent from source is gone afterwards.
  void Assign(const TdxPDFSmallIntegerDictionary& source) {
    clear();
    insert(source.begin(), source.end());
    // Asks for the fewest buckets the entries need, as a larger earlier content may have left
    // more.
    rehash(0);
  }
};
