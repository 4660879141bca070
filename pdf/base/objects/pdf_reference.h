#pragma once

#include <cstdint>

#include "pdf/base/objects/pdf_base.h"
#include "platform/bytes.h"

// A cross-reference entry and an indirect reference at once.
class TdxPDFReference : public TdxPDFBase {
 public:
  TdxPDFReference(int32_t number, int32_t generation, int64_t offset = 0, bool isFree = false,
                  bool isSlot = false)
      : TdxPDFBase(number, generation), FIsFree(isFree), FIsSlot(isSlot), FOffset(offset) {}
  TdxPDFBaseType ObjectType() const override { return otIndirectReference; }
  void Write(TdxPDFWriter& writer) const override;

  bool IsFree() const { return FIsFree; }
  bool IsSlot() const { return FIsSlot; }
  int64_t Offset() const { return FOffset; }
  void SetOffset(int64_t value) { FOffset = value; }

 protected:
  bool FIsFree;
  bool FIsSlot;
  int64_t FOffset;
};

// An object stored inside an object stream, at position FIndex there.
class TdxPDFStreamElement : public TdxPDFReference {
 public:
  TdxPDFStreamElement(int32_t number, int32_t index) : TdxPDFReference(number, 0), FIndex(index) {}
  TdxPDFBaseType ObjectType() const override { return otStreamElement; }
  int32_t Index() const { return FIndex; }

 private:
  int32_t FIndex;
};

// A not yet parsed indirect object: its raw bytes.
class TdxPDFIndirectObject : public TdxPDFBase {
 public:
  // inTheClear: bytes made in memory without the file's encryption, which
  // could not be written; they are read back as they are.
  TdxPDFIndirectObject(int32_t number, TBytes data, int32_t generation, bool inTheClear = false)
      : TdxPDFBase(number, generation), FData(std::move(data)), FInTheClear(inTheClear) {}
  TdxPDFBaseType ObjectType() const override { return otIndirectObject; }
  const TBytes& Data() const { return FData; }
  bool InTheClear() const { return FInTheClear; }

 private:
  TBytes FData;
  bool FInTheClear;
};
