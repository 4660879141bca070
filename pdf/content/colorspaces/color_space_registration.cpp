/*
 * Gives the object factory one class description for each colour space, function and shading type
 * listed below, built by PDFObjectClassOf from the C++ type. A call without a name passes just
 * that description. A type added to the content model needs its own call here before this function
 * registers it.
 */
#include "pdf/content/colorspaces/color_space_registration.h"

#include "pdf/content/colorspaces/cie_based_color_spaces.h"
#include "pdf/content/colorspaces/colorant_color_spaces.h"
#include "pdf/content/colorspaces/icc_based_color_space.h"
#include "pdf/content/colorspaces/indexed_color_space.h"
#include "pdf/content/functions/pdf_function.h"
#include "pdf/content/shadings/gradient_shadings.h"
#include "pdf/document/model/object_factory.h"

void RegisterContentModelClasses(TdxPDFObjectFactory& factory) {
  factory.RegisterClass(PDFObjectClassOf<TdxPDFCalGrayColorSpace>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFCalRGBColorSpace>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFDeviceNColorSpace>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFICCBasedColorSpace>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFIndexedColorSpace>());
  factory.RegisterClass("I", PDFObjectClassOf<TdxPDFIndexedColorSpace>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFLabColorSpace>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFNChannelColorSpace>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFSeparationColorSpace>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFDefaultFunction>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFIdentityFunction>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFFunctionBasedShading>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFAxialShading>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFRadialShading>());
}
