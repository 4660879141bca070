#pragma once

#include <memory>

#include "platform/color.h"
#include "platform/gp_path.h"

typedef struct _cairo cairo_t;
class TdxGPBitmap;

enum TdxGPBrushStyle { gbsSolid, gbsTexture };

// What fills: a solid colour or a texture.
class TdxGPBrush {
 public:
  virtual ~TdxGPBrush() = default;
  virtual TdxGPBrushStyle Style() const = 0;
  virtual std::unique_ptr<TdxGPBrush> Clone() const = 0;
  // Sets the brush as Cairo's source; the device transform of the canvas
  // (for textures, which live in canvas space).
  virtual void Apply(cairo_t* cairo, const TdxGPMatrix& worldTransform) const = 0;
};

class TdxGPSolidBrush : public TdxGPBrush {
 public:
  explicit TdxGPSolidBrush(TdxAlphaColor color) : FColor(color) {}
  TdxGPBrushStyle Style() const override { return gbsSolid; }
  std::unique_ptr<TdxGPBrush> Clone() const override;
  void Apply(cairo_t* cairo, const TdxGPMatrix& worldTransform) const override;
  TdxAlphaColor Color() const { return FColor; }

 private:
  TdxAlphaColor FColor;
};

// How a texture repeats: tiled, or tiled with every other tile mirrored.
enum TdxGPWrapMode { gwmTile, gwmTileFlipXY, gwmClamp };

// A bitmap repeated over the plane; its transform maps the bitmap's pixels
// into canvas space. The bitmap is shared by the copies of the brush.
class TdxGPTextureBrush : public TdxGPBrush {
 public:
  TdxGPTextureBrush(std::shared_ptr<const TdxGPBitmap> bitmap, TdxGPWrapMode mode);
  TdxGPBrushStyle Style() const override { return gbsTexture; }
  std::unique_ptr<TdxGPBrush> Clone() const override;
  void Apply(cairo_t* cairo, const TdxGPMatrix& worldTransform) const override;
  void SetTransform(const TdxGPMatrix& matrix) { FTransform = matrix; }
  const TdxGPMatrix& Transform() const { return FTransform; }

 private:
  std::shared_ptr<const TdxGPBitmap> FBitmap;
  TdxGPWrapMode FMode;
  TdxGPMatrix FTransform;
};
