/*
 * Keeps a set of permissions in one byte, one bit per enumerator, so that sets can be copied,
 * compared and built in constant expressions. The enumerator's value gives the bit, and the
 * adding, removing and testing of a single member all go through that one mapping.
 */
#pragma once

#include <cstdint>
#include <initializer_list>

// The values are bit positions in the set and also indexes into the /P mask tables of the
// encryption algorithm. Reordering them changes both, and a ninth member would not fit the byte.
enum TdxPDFDocumentPermission : uint8_t {
  pdpAllowPrint,
  pdpAllowPrintHighResolution,
  pdpAllowCopyContent,
  pdpAllowEditContent,
  pdpAllowExtractContent,
  pdpAllowAddOrModifyTextAnnotations,
  pdpAllowFillFields,
  pdpAllowAssembleDocument
};

// A set of document permissions.
class TdxPDFDocumentPermissions {
 public:
  constexpr TdxPDFDocumentPermissions() = default;
  constexpr TdxPDFDocumentPermissions(std::initializer_list<TdxPDFDocumentPermission> members) {
    for (auto m : members) FBits = static_cast<uint8_t>(FBits | Bit(m));
  }
  static constexpr TdxPDFDocumentPermissions All() { return FromByte(0xFF); }
  static constexpr TdxPDFDocumentPermissions FromByte(uint8_t bits) {
    TdxPDFDocumentPermissions result;
    result.FBits = bits;
    return result;
  }

  constexpr bool Contains(TdxPDFDocumentPermission member) const {
    return (FBits & Bit(member)) != 0;
  }
  // Every member of the other set is in this one.
  constexpr bool Contains(TdxPDFDocumentPermissions other) const {
    // An empty other set is contained in any set.
    return (FBits & other.FBits) == other.FBits;
  }
  constexpr void Include(TdxPDFDocumentPermission member) {
    FBits = static_cast<uint8_t>(FBits | Bit(member));
  }
  constexpr void Exclude(TdxPDFDocumentPermission member) {
    FBits = static_cast<uint8_t>(FBits & ~Bit(member));
  }
  constexpr bool IsEmpty() const { return FBits == 0; }
  constexpr uint8_t ToByte() const { return FBits; }
  constexpr bool operator==(const TdxPDFDocumentPermissions&) const = default;

 private:
  // pdpAllowCopyContent is 2, so its bit is 1 << 2 = 4.
  static constexpr uint8_t Bit(TdxPDFDocumentPermission member) {
    return static_cast<uint8_t>(1u << member);
  }
  uint8_t FBits = 0;
};
