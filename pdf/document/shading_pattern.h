#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "pdf/base/geometry/pdf_rectangle.h"
#include "pdf/base/geometry/pdf_transformation_matrix.h"
#include "pdf/document/pdf_object.h"
#include "platform/bytes.h"

class TdxPDFCommandList;
class TdxPDFResources;
class TdxPDFStream;

// A shading as far as it is kept before the shading kinds exist: its type and
// the dictionary (or stream dictionary) it was read from.
class TdxPDFCustomShading : public TdxPDFObject {
 public:
  static constexpr std::string_view ClassTypeName = "Shading";
  using TdxPDFObject::TdxPDFObject;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  int64_t ShadingType() const { return FShadingType; }
  TdxPDFDictionary* Dictionary() const { return FDictionary.get(); }
  // The dictionary as read.
  RefPtr<TdxPDFBase> CreateWriterObject(TdxPDFWriterHelper& helper) override;

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  RefPtr<TdxPDFDictionary> FDictionary;
  int64_t FShadingType = 0;
};

// Base of the two pattern kinds: the pattern matrix and the dictionary read.
class TdxPDFCustomPattern : public TdxPDFObject {
 public:
  static constexpr std::string_view ClassTypeName = "Pattern";
  using TdxPDFObject::TdxPDFObject;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  const TdxPDFTransformationMatrix& Matrix() const { return FMatrix; }
  TdxPDFDictionary* Dictionary() const { return FDictionary.get(); }
  // The dictionary as read.
  RefPtr<TdxPDFBase> CreateWriterObject(TdxPDFWriterHelper& helper) override;

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

  RefPtr<TdxPDFDictionary> FDictionary;
  TdxPDFTransformationMatrix FMatrix = TdxPDFTransformationMatrix::Create();
};

class TdxPDFShadingPattern : public TdxPDFCustomPattern {
 public:
  using TdxPDFCustomPattern::TdxPDFCustomPattern;
};

// A tiling pattern: a cell of content repeated over the area painted. Like a
// form, its commands are parsed on first use and published once complete,
// and a save keeps the cell's own bytes while the commands are unchanged.
class TdxPDFTilingPattern : public TdxPDFCustomPattern {
 public:
  using TdxPDFCustomPattern::TdxPDFCustomPattern;
  ~TdxPDFTilingPattern() override;

  const TdxPDFRectangle& BBox() const { return FBBox; }
  double XStep() const { return FXStep; }
  double YStep() const { return FYStep; }
  int64_t PaintType() const { return FPaintType; }
  int64_t TilingType() const { return FTilingType; }
  TdxPDFResources* Resources() const { return FResources.get(); }
  TdxPDFStream* Stream() const { return FStream.get(); }
  // The cell's content bytes decoded.
  TBytes GetStreamData() const;
  std::recursive_mutex& Lock() { return FLock; }

  TdxPDFCommandList* Commands() const { return FCommands.load(std::memory_order_acquire); }
  TdxPDFCommandList* SetCommands(RefPtr<TdxPDFCommandList> commands);
  void ReleaseContent();
  // Whether the content was refused for the document's content budget (it
  // then draws nothing and is not decoded again). Under the lock.
  bool IsContentRefused() const { return FContentRefused; }
  void RefuseContent() { FContentRefused = true; }

  // The dictionary as read, with the content bytes the commands give when
  // they were changed, else the stored ones.
  RefPtr<TdxPDFBase> CreateWriterObject(TdxPDFWriterHelper& helper) override;

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  TdxPDFRectangle FBBox;
  double FXStep = 0;
  double FYStep = 0;
  int64_t FPaintType = 1;
  int64_t FTilingType = 1;
  RefPtr<TdxPDFResources> FResources;
  RefPtr<TdxPDFStream> FStream;
  std::recursive_mutex FLock;
  std::atomic<TdxPDFCommandList*> FCommands{nullptr};
  bool FContentRefused = false;
};
