/*
 * Declares the colorant spaces as a class hierarchy. The common base holds the tint transform and
 * fixes the sequence of reading, writing and converting, and it calls hooks for the parts that
 * differ: the colorant names and the check of the alternate. Separation has one name, DeviceN a
 * list of them, and NChannel extends DeviceN with further attributes. The objects are filled by
 * ReadFromArray, which has to succeed before colours are converted.
 */
#pragma once

#include <array>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/document/resources/color_space.h"
#include "pdf/document/resources/functions/pdf_function.h"

// Separation and DeviceN: colorants mapped by a tint transform into an
// alternate space.
class TdxPDFSpecialColorSpace : public TdxPDFCustomColorSpace {
 public:
  using TdxPDFCustomColorSpace::TdxPDFCustomColorSpace;
  void ReadFromArray(TdxPDFArray* array) override;
  void WriteToArray(TdxPDFWriterHelper& helper, TdxPDFWriterArray& array) override;
  std::vector<double> Transform(const std::vector<double>& components) const override;
  using TdxPDFCustomColorSpace::Transform;
  TdxPDFCustomFunction* TintTransform() const { return FTintTransform.get(); }

 protected:
  // Element 1: the colorant name or names.
  virtual void ReadColorants(TdxPDFBase* value) = 0;
  virtual RefPtr<TdxPDFBase> WriteColorants(TdxPDFWriterHelper& helper) const = 0;
  // Called during reading once the alternate is known to be non-null and before the tint transform
  // is parsed. An override rejects an alternate by aborting.
  virtual void CheckAlternate() const {}

  // Null until read. After a successful read it has as many outputs as the alternate space has
  // components.
  RefPtr<TdxPDFCustomFunction> FTintTransform;
};

class TdxPDFSeparationColorSpace : public TdxPDFSpecialColorSpace {
 public:
  static constexpr std::string_view ClassTypeName = "Separation";
  explicit TdxPDFSeparationColorSpace(TdxPDFObject* parent);
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  void ReadFromArray(TdxPDFArray* array) override;
  // Only the exact, case-sensitive name None counts.
  bool MarksNothing() const override { return Name() == "None"; }
  // Through a table of 256 tints, made once.
  void TransformRowToRGB(const float* components, size_t pixelCount, uint8_t* rgb) const override;

 protected:
  void ReadColorants(TdxPDFBase* value) override;
  RefPtr<TdxPDFBase> WriteColorants(TdxPDFWriterHelper& helper) const override;

 private:
  // Mutable because the const row conversion fills the table on first use. A once_flag cannot be
  // copied, so neither can this class.
  mutable std::once_flag FTintsBuilt;
  // Three bytes for each tint, red first at 3 * i; meaningful only after FTintsBuilt has run.
  mutable std::array<uint8_t, 256 * 3> FTints{};
};

// Unlike Separation, no constructor here sets a component count, since it is known only after the
// names are read.
class TdxPDFDeviceNColorSpace : public TdxPDFSpecialColorSpace {
 public:
  static constexpr std::string_view ClassTypeName = "DeviceN";
  using TdxPDFSpecialColorSpace::TdxPDFSpecialColorSpace;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  const std::vector<std::string>& Names() const { return FNames; }
  bool MarksNothing() const override;
  // Runs of equal pixels are converted once.
  void TransformRowToRGB(const float* components, size_t pixelCount, uint8_t* rgb) const override;

 protected:
  void ReadColorants(TdxPDFBase* value) override;
  RefPtr<TdxPDFBase> WriteColorants(TdxPDFWriterHelper& helper) const override;
  void CheckAlternate() const override;

  // In component order, without empty names; after reading, its size is the component count.
  std::vector<std::string> FNames;
};

// A DeviceN array of five elements whose attributes say /Subtype /NChannel:
// its colorants as Separation spaces and its process space. Colours still
// convert through the tint transform and the alternate space.
class TdxPDFNChannelColorSpace : public TdxPDFDeviceNColorSpace {
 public:
  static constexpr std::string_view ClassTypeName = "NChannel";
  using TdxPDFDeviceNColorSpace::TdxPDFDeviceNColorSpace;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  void ReadFromArray(TdxPDFArray* array) override;
  void WriteToArray(TdxPDFWriterHelper& helper, TdxPDFWriterArray& array) override;
  // Switches the inherited check off; ReadColorants still limits the number of names.
  void CheckComponentCount() override {}
  const std::vector<RefPtr<TdxPDFCustomColorSpace>>& Colorants() const { return FColorants; }
  const std::vector<std::string>& Components() const { return FComponents; }
  TdxPDFCustomColorSpace* ProcessColorSpace() const { return FProcessColorSpace.get(); }

 private:
  // Held by the general type, but reading admits only Separation spaces, each named after its
  // dictionary key.
  std::vector<RefPtr<TdxPDFCustomColorSpace>> FColorants;
  // Names of the process space's components, in order; empty when there is no process space.
  std::vector<std::string> FComponents;
  RefPtr<TdxPDFCustomColorSpace> FProcessColorSpace;
};
