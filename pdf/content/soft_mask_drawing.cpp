// Soft masks of the renderer: the mask's group drawn off screen once and
// turned into one value per device pixel, which the layer stack applies to
// the layers it masks.
#include <algorithm>
#include <cmath>

#include "pdf/base/geometry/pdf_color.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/content/rendering_interpreter.h"
#include "pdf/document/resources/color_space.h"
#include "pdf/document/resources/functions/pdf_function.h"
#include "pdf/document/resources/graphics_state_parameters.h"
#include "pdf/document/resources/transparency_group.h"

namespace {

// Soft masks kept per interpreter: a page uses a handful; each holds a byte
// per covered device pixel.
constexpr size_t kSoftMaskCacheSize = 8;

// The transfer function over the 256 byte values; the identity without one.
std::array<uint8_t, 256> CreateTransferTable(const TdxPDFCustomFunction* function) {
  std::array<uint8_t, 256> table;
  for (int i = 0; i < 256; ++i) {
    double value = i / 255.0;
    if (function) {
      TdxPDFUtils::RunOptional([&] {
        std::vector<double> result = function->CreateTransformedComponents({value});
        value = result.empty() || !std::isfinite(result[0]) ? 0 : result[0];
      });
    }
    table[i] = dxPDFColorChannelToByte(std::clamp(value, 0.0, 1.0));
  }
  return table;
}

}  // namespace

std::shared_ptr<const TdxPDFRenderingInterpreter::TSoftMaskPlane>
TdxPDFRenderingInterpreter::GetSoftMaskPlane() {
  TdxPDFCustomSoftMask* mask = GraphicsState()->Parameters()->SoftMask();
  if (!mask || mask->IsEmptySoftMask() || !Graphics()) return nullptr;
  TdxPDFTransformationMatrix matrix = GraphicsState()->SoftMaskTransformMatrix();
  if (matrix.IsNull()) matrix = GraphicsState()->TransformMatrix();
  const TdxGPCanvas* target = Graphics();
  for (const TSoftMaskEntry& entry : FSoftMaskCache)
    if (entry.Mask.get() == mask && entry.Target == target && entry.Matrix.Equals(matrix))
      return entry.Plane;
  std::shared_ptr<const TSoftMaskPlane> plane = CreateSoftMaskPlane(mask, matrix);
  if (FSoftMaskCache.size() >= kSoftMaskCacheSize) FSoftMaskCache.erase(FSoftMaskCache.begin());
  FSoftMaskCache.push_back({RefPtr<TdxPDFCustomSoftMask>(mask), matrix, target, plane});
  return plane;
}

std::shared_ptr<const TdxPDFRenderingInterpreter::TSoftMaskPlane>
TdxPDFRenderingInterpreter::CreateSoftMaskPlane(TdxPDFCustomSoftMask* mask,
                                                const TdxPDFTransformationMatrix& matrix) {
  auto* luminosity = dynamic_cast<TdxPDFLuminositySoftMask*>(mask);
  TdxPDFXFormGroup* group = mask->TransparencyGroup();
  std::array<uint8_t, 256> transfer = CreateTransferTable(mask->TransparencyFunction());
  // The backdrop the group is composited over for luminosity: black unless /BC.
  double backdrop[3] = {0, 0, 0};
  if (luminosity && group && group->Group() && !luminosity->BackdropColor().FComponents.empty()) {
    if (TdxPDFCustomColorSpace* space = group->Group()->ColorSpace()) {
      TdxPDFARGBColor color =
          TdxPDFARGBColor::Create(space->Transform(luminosity->BackdropColor()));
      if (!color.IsNull()) {
        backdrop[0] = std::clamp(color.FRed, 0.0, 1.0) * 255;
        backdrop[1] = std::clamp(color.FGreen, 0.0, 1.0) * 255;
        backdrop[2] = std::clamp(color.FBlue, 0.0, 1.0) * 255;
      }
    }
  }
  // Luminosity 0.30 R + 0.59 G + 0.11 B of the group over its backdrop; for
  // an alpha mask, the group's alpha.
  auto value = [&](const uint8_t* bgra) {
    double alpha = bgra[3] / 255.0;
    if (!luminosity) return transfer[bgra[3]];
    double red = bgra[2] * alpha + backdrop[0] * (1 - alpha);
    double green = bgra[1] * alpha + backdrop[1] * (1 - alpha);
    double blue = bgra[0] * alpha + backdrop[2] * (1 - alpha);
    double y = 0.30 * red + 0.59 * green + 0.11 * blue;
    return transfer[static_cast<uint8_t>(std::clamp(std::lround(y), 0L, 255L))];
  };
  auto plane = std::make_shared<TSoftMaskPlane>();
  const uint8_t transparent[4] = {0, 0, 0, 0};
  plane->Outside = value(transparent);
  if (!group) return plane;
  TdxRect area = GetDeviceArea(TdxPDFTransformationMatrix::Multiply(group->Matrix(), matrix),
                               group->BBox(), false);
  if (area.Right <= area.Left) return plane;
  std::unique_ptr<TdxGPBitmap> bitmap =
      RenderToBitmap({area.Right - area.Left, area.Bottom - area.Top}, GetLayerMatrix(matrix, area),
                     [group](TdxPDFRenderingInterpreter& device) {
                       if (group->Group() && group->Group()->Knockout())
                         device.FLayers.BeginKnockoutGroup();
                       device.DrawFormContent(group);
                     });
  // Beyond the off-screen budget the mask hides nothing.
  if (!bitmap) return nullptr;
  plane->Area = area;
  plane->Values = bitmap->MapPixels(value);
  return plane;
}
