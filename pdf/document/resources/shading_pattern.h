#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/base/geometry/pdf_color.h"
#include "pdf/base/geometry/pdf_rectangle.h"
#include "pdf/base/geometry/pdf_transformation_matrix.h"
#include "pdf/document/objects/pdf_object.h"
#include "platform/bytes.h"

class TdxPDFCommandList;
class TdxPDFCustomColorSpace;
class TdxPDFCustomFunction;
class TdxPDFGraphicsStateParameters;
class TdxPDFResources;
class TdxPDFStream;

// Base of the shading kinds (function-based, axial and radial; the kinds
// are made by their type from the content library, which registers them as
// "ShadingItem1" to "ShadingItem3"): the colour space, background, bounding
// box and colour functions. Read once, then only read by renderers.
class TdxPDFCustomShading : public TdxPDFObject {
 public:
  // A registry key only: shadings write no /Type.
  static constexpr std::string_view ClassTypeName = "ShadingItem";
  using TdxPDFObject::TdxPDFObject;
  ~TdxPDFCustomShading() override;
  std::string GetTypeName() const override { return {}; }

  // -1 here; 1 function-based, 2 axial, 3 radial in the kinds.
  virtual int GetShadingType() const { return -1; }
  virtual int GetFunctionInputCount() const { return 1; }
  virtual bool IsFunctionRequired() const { return true; }

  TdxPDFCustomColorSpace* ColorSpace() const { return FColorSpace.get(); }
  const TdxPDFColor& BackgroundColor() const { return FBackgroundColor; }
  // The components as read; empty without /Background.
  bool HasBackground() const { return !FBackgroundColor.FComponents.empty(); }
  const TdxPDFRectangle& BBox() const { return FBBox; }
  bool HasBBox() const;
  bool UseAntiAliasing() const { return FUseAntiAliasing; }
  const std::vector<RefPtr<TdxPDFCustomFunction>>& Functions() const { return FFunctions; }
  // Whether it was read with a colour space: without one there is nothing
  // to convert its colours through, and it is not drawn.
  bool IsValid() const { return FColorSpace != nullptr; }

  // The device colour for function arguments: through the functions (their
  // outputs concatenated in list order), then the colour space.
  TdxPDFColor TransformFunction(const std::vector<double>& arguments) const;

  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;
  TdxPDFBase* GetResolved(TdxPDFDictionary* dictionary, std::string_view key) const;

 private:
  RefPtr<TdxPDFCustomColorSpace> FColorSpace;
  TdxPDFColor FBackgroundColor;
  TdxPDFRectangle FBBox;
  bool FUseAntiAliasing = false;
  std::vector<RefPtr<TdxPDFCustomFunction>> FFunctions;
};

// Base of the two pattern kinds: the pattern matrix (pattern space to the
// default space of the content that uses the pattern).
class TdxPDFCustomPattern : public TdxPDFObject {
 public:
  static constexpr std::string_view ClassTypeName = "Pattern";
  using TdxPDFObject::TdxPDFObject;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  // The undefined integer here; 1 tiling, 2 shading.
  virtual int GetPatternType() const { return -2147483647; }
  const TdxPDFTransformationMatrix& Matrix() const { return FMatrix; }
  TdxPDFDictionary* Dictionary() const { return FDictionary.get(); }
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

  RefPtr<TdxPDFDictionary> FDictionary;
  TdxPDFTransformationMatrix FMatrix = TdxPDFTransformationMatrix::Create();
};

// A shading with its own matrix and ExtGState.
class TdxPDFShadingPattern : public TdxPDFCustomPattern {
 public:
  using TdxPDFCustomPattern::TdxPDFCustomPattern;
  ~TdxPDFShadingPattern() override;
  int GetPatternType() const override { return 2; }
  TdxPDFCustomShading* Shading() const { return FShading.get(); }
  void SetShading(TdxPDFCustomShading* value);
  TdxPDFGraphicsStateParameters* GraphicsState() const { return FGraphicsState.get(); }
  void SetGraphicsState(TdxPDFGraphicsStateParameters* value);
  // The shading inline, the ExtGState inline when it assigns anything.
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  RefPtr<TdxPDFCustomShading> FShading;
  RefPtr<TdxPDFGraphicsStateParameters> FGraphicsState;
};

// A tiling pattern: a cell of content repeated over the area painted. Like a
// form, its commands are parsed on first use and published once complete,
// and a save keeps the cell's own bytes while the commands are unchanged.
class TdxPDFTilingPattern : public TdxPDFCustomPattern {
 public:
  using TdxPDFCustomPattern::TdxPDFCustomPattern;
  ~TdxPDFTilingPattern() override;
  int GetPatternType() const override { return 1; }
  bool Colored() const { return FPaintType != 2; }
  // Maps the bounding box onto a bitmap of width x height pixels:
  // (sx, 0, 0, sy, -left sx, -bottom sy); the identity for an empty box.
  TdxPDFTransformationMatrix CreateMatrix(int width, int height) const;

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
  double FXStep = 1;
  double FYStep = 1;
  int64_t FPaintType = 1;
  int64_t FTilingType = 0;
  RefPtr<TdxPDFResources> FResources;
  RefPtr<TdxPDFStream> FStream;
  std::recursive_mutex FLock;
  std::atomic<TdxPDFCommandList*> FCommands{nullptr};
  bool FContentRefused = false;
};
