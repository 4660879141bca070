/*
 * Adds the colour-space families, the predefined functions and the shading kinds to the object
 * factory, so that objects can be made from the names read in a PDF. The work is a plain run of
 * registrations, and a new class of these kinds needs its own line in it.
 */
#include "pdf/document/objects/object_factory.h"
#include "pdf/document/resources/colorspaces/cie_based_color_spaces.h"
#include "pdf/document/resources/colorspaces/colorant_color_spaces.h"
#include "pdf/document/resources/colorspaces/icc_based_color_space.h"
#include "pdf/document/resources/colorspaces/indexed_color_space.h"
#include "pdf/document/resources/device_color_spaces.h"
#include "pdf/document/resources/functions/pdf_function.h"
#include "pdf/document/resources/gradient_shadings.h"

// The registry is below the resources; they fill it with their classes, one
// line each.
void RegisterDocumentModelClasses(TdxPDFObjectFactory& factory) {
  // Colour-space families, under the family name and the inline abbreviation.
  factory.RegisterClass(PDFObjectClassOf<TdxPDFCMYKDeviceColorSpace>());
  // The second name leads to the same class, so the short and the full name give the same kind of
  // space.
  factory.RegisterClass("CMYK", PDFObjectClassOf<TdxPDFCMYKDeviceColorSpace>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFGrayDeviceColorSpace>());
  factory.RegisterClass("G", PDFObjectClassOf<TdxPDFGrayDeviceColorSpace>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFPatternColorSpace>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFRGBDeviceColorSpace>());
  factory.RegisterClass("RGB", PDFObjectClassOf<TdxPDFRGBDeviceColorSpace>());
  // PDF gives inline images short names only for the three device spaces and Indexed, so the
  // calibrated and special spaces have one name each.
  factory.RegisterClass(PDFObjectClassOf<TdxPDFCalGrayColorSpace>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFCalRGBColorSpace>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFDeviceNColorSpace>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFICCBasedColorSpace>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFIndexedColorSpace>());
  // Code that tests the family by name has to accept both forms, as IsIndexedFamily does in the
  // image transform.
  factory.RegisterClass("I", PDFObjectClassOf<TdxPDFIndexedColorSpace>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFLabColorSpace>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFNChannelColorSpace>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFSeparationColorSpace>());
  // The predefined functions and the shading kinds.
  factory.RegisterClass(PDFObjectClassOf<TdxPDFDefaultFunction>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFIdentityFunction>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFFunctionBasedShading>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFAxialShading>());
  factory.RegisterClass(PDFObjectClassOf<TdxPDFRadialShading>());
}
