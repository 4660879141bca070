/*
 * Reads, converts and writes colour spaces whose components are amounts of named colorants.
 * Reading follows the array order of names, alternate space and tint transform, because later
 * checks depend on earlier elements. A colour goes through the tint transform, and the result goes
 * to the alternate space. Rows of pixels save repeated work: one colorant uses a table of 256
 * tints, several colorants reuse the previous pixel's result. The NChannel kind reads and writes
 * an attributes dictionary on top of this.
 */
#include "pdf/document/resources/colorspaces/colorant_color_spaces.h"

#include <algorithm>
#include <cstring>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/document_limits.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/colorspaces/cie_based_color_spaces.h"
#include "pdf/document/resources/colorspaces/icc_based_color_space.h"
#include "pdf/document/resources/device_color_spaces.h"

void TdxPDFSpecialColorSpace::ReadFromArray(TdxPDFArray* array) {
  // At least four elements, not exactly four: NChannel arrays carry their attributes in a fifth.
  // The code after each failed check relies on Abort not returning, since it uses the checked
  // pointers at once.
  if (!array || array->Count() < 4) TdxPDFUtils::Abort();
  TdxPDFDocumentRepository* repository = GetRepository();
  ReadColorants(TdxPDFRepositoryObjects::Resolve(repository, array->GetElement(1)));
  FAlternateColorSpace =
      TdxPDFRepositoryObjects::CreateColorSpace(repository, array->GetElement(2), nullptr, this);
  if (!FAlternateColorSpace) TdxPDFUtils::Abort();
  // Must follow the null check, as an override may inspect the alternate. Separation keeps the
  // empty default and so accepts any kind.
  CheckAlternate();
  // A function that fails to parse ends in the same Abort as the other malformed elements.
  try {
    FTintTransform = TdxPDFCustomFunction::Parse(repository, array->GetElement(3), this);
  } catch (const EdxPDFException&) {
    TdxPDFUtils::Abort();
  }
  // The function's outputs become the alternate's components one for one, so a DeviceCMYK
  // alternate needs a function with four outputs.
  if (!FTintTransform ||
      FTintTransform->RangeCount() != static_cast<int>(FAlternateColorSpace->ComponentCount()))
    TdxPDFUtils::Abort();
}

std::vector<double> TdxPDFSpecialColorSpace::Transform(
    const std::vector<double>& components) const {
  // Before a successful read there is nothing to convert with, and the components come back
  // unchanged.
  if (!FTintTransform || !FAlternateColorSpace) return components;
  TdxPDFColor tint = TdxPDFColor::Create(FTintTransform->CreateTransformedComponents(components));
  return FAlternateColorSpace->AlternateTransform(tint).FComponents;
}

void TdxPDFSpecialColorSpace::WriteToArray(TdxPDFWriterHelper& helper, TdxPDFWriterArray& array) {
  // The base call comes first; the three additions after it are elements 1 to 3 in the order
  // ReadFromArray expects them.
  TdxPDFCustomColorSpace::WriteToArray(helper, array);
  array.Add(WriteColorants(helper));
  array.Add(helper.PrepareToWrite(FAlternateColorSpace.get()));
  array.AddReference(static_cast<TdxPDFObject*>(FTintTransform.get()));
}

TdxPDFSeparationColorSpace::TdxPDFSeparationColorSpace(TdxPDFObject* parent)
    : TdxPDFSpecialColorSpace(parent) {
  FComponentCount = 1;
}

void TdxPDFSeparationColorSpace::ReadColorants(TdxPDFBase* value) {
  auto* name = PDFCast<TdxPDFString>(value);
  if (!name) TdxPDFUtils::Abort();
  SetName(name->Value());
}

void TdxPDFSeparationColorSpace::ReadFromArray(TdxPDFArray* array) {
  TdxPDFSpecialColorSpace::ReadFromArray(array);
  // A Separation has a single tint, so its function must take one input. The check has to wait for
  // the base read, which guarantees a non-null FTintTransform.
  if (FTintTransform->Domain().size() != 1) TdxPDFUtils::Abort();
}

RefPtr<TdxPDFBase> TdxPDFSeparationColorSpace::WriteColorants(TdxPDFWriterHelper&) const {
  return MakeRef<TdxPDFName>(Name());
}

void TdxPDFSeparationColorSpace::TransformRowToRGB(const float* components, size_t pixelCount,
                                                   uint8_t* rgb) const {
  // Entry i holds the colour of tint i / 255: tint 0.2 is entry 51, at bytes 153 to 155. The table
  // captures the tint transform and alternate as they are at the first row, so reading must be
  // finished by then. call_once lets threads that share the space wait for one build.
  std::call_once(FTintsBuilt, [this] {
    for (int i = 0; i < 256; ++i) {
      double tint = i / 255.0;
      TransformToRGB(&tint, &FTints[static_cast<size_t>(i) * 3]);
    }
  });
  for (size_t i = 0; i < pixelCount; ++i, rgb += 3) {
    const uint8_t* color = &FTints[static_cast<size_t>(dxPDFColorChannelToByte(components[i])) * 3];
    rgb[0] = color[0];
    rgb[1] = color[1];
    rgb[2] = color[2];
  }
}

void TdxPDFDeviceNColorSpace::ReadColorants(TdxPDFBase* value) {
  FNames.clear();
  if (auto* names = PDFCast<TdxPDFArray>(value)) {
    for (const auto& element : names->ElementList()) {
      auto* name = PDFCast<TdxPDFName>(element.get());
      if (!name) TdxPDFUtils::Abort();
      // Empty names are dropped and do not count as components.
      if (!name->Value().empty()) FNames.push_back(name->Value());
    }
  }
  // A value that is not an array also ends here, because it leaves FNames empty.
  if (FNames.empty() ||
      static_cast<int>(FNames.size()) > TdxPDFDocumentLimits::ColorSpaceMaxComponents)
    TdxPDFUtils::Abort();
  // The array has no separate count; three names make a space of three components.
  SetComponentCount(static_cast<uint32_t>(FNames.size()));
}

// Accepts device, ICCBased and CIE-based alternates. Indexed, Separation and DeviceN spaces derive
// from none of these classes and are rejected, so colorant spaces cannot be nested here.
void TdxPDFDeviceNColorSpace::CheckAlternate() const {
  TdxPDFCustomColorSpace* alternate = FAlternateColorSpace.get();
  if (!dynamic_cast<TdxPDFCustomDeviceColorSpace*>(alternate) &&
      !dynamic_cast<TdxPDFICCBasedColorSpace*>(alternate) &&
      !dynamic_cast<TdxPDFCIEBasedColorSpace*>(alternate))
    TdxPDFUtils::Abort();
}

bool TdxPDFDeviceNColorSpace::MarksNothing() const {
  // True only if no colorant would mark: None, None gives true, while None, Cyan gives false. An
  // empty list, as before reading, also gives true.
  return std::all_of(FNames.begin(), FNames.end(),
                     [](const std::string& name) { return name == "None"; });
}

RefPtr<TdxPDFBase> TdxPDFDeviceNColorSpace::WriteColorants(TdxPDFWriterHelper&) const {
  auto names = MakeRef<TdxPDFArray>();
  for (const std::string& name : FNames) names->AddName(name);
  return names;
}

void TdxPDFDeviceNColorSpace::TransformRowToRGB(const float* components, size_t pixelCount,
                                                uint8_t* rgb) const {
  size_t n = ComponentCount();
  std::vector<double> pixel(n);
  const float* previous = nullptr;
  for (size_t i = 0; i < pixelCount; ++i, components += n, rgb += 3) {
    // The null test keeps the first pixel from reading rgb - 3, which lies before the buffer.
    // Since previous moves on with each pixel, a run of ten equal pixels is converted once and
    // copied nine times. The comparison is by bytes, so 0.0 and -0.0 count as different and merely
    // cost another conversion.
    if (previous && std::memcmp(previous, components, n * sizeof(float)) == 0) {
      std::memcpy(rgb, rgb - 3, 3);
    } else {
      for (size_t j = 0; j < n; ++j) pixel[j] = components[j];
      TransformToRGB(pixel.data(), rgb);
    }
    previous = components;
  }
}

void TdxPDFNChannelColorSpace::ReadFromArray(TdxPDFArray* array) {
  TdxPDFDeviceNColorSpace::ReadFromArray(array);
  TdxPDFDocumentRepository* repository = GetRepository();
  // The base call has already rejected a null array, so only the presence of the fifth element
  // needs testing.
  TdxPDFDictionary* attributes = array->Count() > 4 ? TdxPDFRepositoryObjects::ResolveDictionary(
                                                          repository, array->GetElement(4))
                                                    : nullptr;
  if (!attributes) TdxPDFUtils::Abort();
  FColorants.clear();
  if (TdxPDFDictionary* colorants = TdxPDFRepositoryObjects::ResolveDictionary(
          repository, attributes->GetValue("Colorants"))) {
    for (const auto& [key, value] : colorants->Entries()) {
      RefPtr<TdxPDFCustomColorSpace> colorant =
          TdxPDFRepositoryObjects::CreateColorSpace(repository, value.get(), nullptr, this);
      auto* separation = dynamic_cast<TdxPDFSeparationColorSpace*>(colorant.get());
      // The dictionary key and the name inside the space must agree: key Orange needs a Separation
      // space named Orange. WriteToArray relies on this when it uses the space's name as the key.
      if (!separation || separation->Name() != key || separation->ComponentCount() != 1)
        TdxPDFUtils::Abort();
      FColorants.push_back(colorant);
    }
  }
  // Reset first, so that attributes without a Process dictionary leave no process data from an
  // earlier read.
  FComponents.clear();
  FProcessColorSpace = nullptr;
  if (TdxPDFDictionary* process =
          TdxPDFRepositoryObjects::ResolveDictionary(repository, attributes->GetValue("Process"))) {
    auto* components = PDFCast<TdxPDFArray>(
        TdxPDFRepositoryObjects::Resolve(repository, process->GetValue("Components")));
    TdxPDFBase* space = process->GetValue("ColorSpace");
    if (!components || !space) TdxPDFUtils::Abort();
    FProcessColorSpace =
        TdxPDFRepositoryObjects::CreateColorSpace(repository, space, nullptr, this);
    // One name for each process component: a DeviceCMYK process space needs four names.
    if (!FProcessColorSpace ||
        FProcessColorSpace->ComponentCount() != static_cast<uint32_t>(components->Count()))
      TdxPDFUtils::Abort();
    for (const auto& element : components->ElementList()) {
      auto* name = PDFCast<TdxPDFName>(element.get());
      if (!name) TdxPDFUtils::Abort();
      FComponents.push_back(name->Value());
    }
  }
}

void TdxPDFNChannelColorSpace::WriteToArray(TdxPDFWriterHelper& helper, TdxPDFWriterArray& array) {
  // The family name in the array is DeviceN; NChannel appears only as the Subtype in the
  // attributes. That is why the elements are written here one by one instead of through the parent
  // class.
  array.AddName(TdxPDFDeviceNColorSpace::ClassTypeName);
  array.Add(WriteColorants(helper));
  array.Add(helper.PrepareToWrite(FAlternateColorSpace.get()));
  array.AddReference(static_cast<TdxPDFObject*>(FTintTransform.get()));
  RefPtr<TdxPDFWriterDictionary> attributes = helper.CreateDictionary();
  attributes->Add("Subtype", MakeRef<TdxPDFName>(std::string(ClassTypeName)));
  // Colorants and Process are left out when absent, while the attributes dictionary itself is
  // written regardless, because reading the array back as NChannel requires it.
  if (!FColorants.empty()) {
    RefPtr<TdxPDFWriterDictionary> colorants = helper.CreateDictionary();
    for (const auto& colorant : FColorants)
      colorants->Add(colorant->Name(), helper.PrepareToWrite(colorant.get()));
    attributes->AddReference("Colorants", static_cast<TdxPDFBase*>(colorants.get()));
  }
  if (FProcessColorSpace) {
    RefPtr<TdxPDFWriterDictionary> process = helper.CreateDictionary();
    process->Add("ColorSpace", helper.PrepareToWrite(FProcessColorSpace.get()));
    auto components = MakeRef<TdxPDFArray>();
    for (const std::string& name : FComponents) components->AddName(name);
    process->Add("Components", components);
    attributes->AddReference("Process", static_cast<TdxPDFBase*>(process.get()));
  }
  array.AddReference(static_cast<TdxPDFBase*>(attributes.get()));
}
