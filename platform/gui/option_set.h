#pragma once

#include <cstdint>
#include <initializer_list>

// A set of an enumeration's members 0 .. Count - 1 as a bit mask; masks from
// outside (stored options) lose the bits of no member.
template <class TEnum, int Count>
class TdxOptionSet {
 public:
  static_assert(Count > 0 && Count <= 32);
  TdxOptionSet() = default;
  TdxOptionSet(std::initializer_list<TEnum> members) {
    for (TEnum member : members) Include(member);
  }
  static TdxOptionSet FromMask(uint32_t mask) {
    TdxOptionSet set;
    set.FMask = mask & AllBits();
    return set;
  }
  static constexpr uint32_t AllBits() { return Count == 32 ? ~0u : (1u << Count) - 1; }

  bool Contains(TEnum member) const { return (FMask >> static_cast<int>(member)) & 1; }
  void Include(TEnum member) { FMask |= 1u << static_cast<int>(member); }
  void Exclude(TEnum member) { FMask &= ~(1u << static_cast<int>(member)); }
  uint32_t Mask() const { return FMask; }
  bool operator==(const TdxOptionSet&) const = default;

 private:
  uint32_t FMask = 0;
};
