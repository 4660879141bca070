#pragma once

#include <cstdint>
#include <initializer_list>

// What a change of the model touches; the document's listeners redraw or
// reload according to it.
enum TdxPDFDocumentChange {
  dcModified,
  dcData,
  dcLayout,
  dcAttachments,
  dcOutlines,
  dcInteractiveLayer
};

// A set of changes, as the document merges and delivers them.
class TdxPDFDocumentChanges {
 public:
  constexpr TdxPDFDocumentChanges() = default;
  constexpr TdxPDFDocumentChanges(std::initializer_list<TdxPDFDocumentChange> changes) {
    for (TdxPDFDocumentChange change : changes) Include(change);
  }

  constexpr void Include(TdxPDFDocumentChange change) { FBits |= Bit(change); }
  constexpr void Exclude(TdxPDFDocumentChange change) {
    FBits &= static_cast<uint8_t>(~Bit(change));
  }
  constexpr bool Contains(TdxPDFDocumentChange change) const { return (FBits & Bit(change)) != 0; }
  constexpr bool IsEmpty() const { return FBits == 0; }
  constexpr void Clear() { FBits = 0; }

  constexpr TdxPDFDocumentChanges& operator+=(TdxPDFDocumentChanges other) {
    FBits |= other.FBits;
    return *this;
  }
  friend constexpr TdxPDFDocumentChanges operator+(TdxPDFDocumentChanges a,
                                                   TdxPDFDocumentChanges b) {
    return a += b;
  }
  constexpr bool operator==(const TdxPDFDocumentChanges&) const = default;

 private:
  static constexpr uint8_t Bit(TdxPDFDocumentChange change) {
    return static_cast<uint8_t>(1u << static_cast<unsigned>(change));
  }

  uint8_t FBits = 0;
};
