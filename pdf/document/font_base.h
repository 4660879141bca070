#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pdf/base/geometry/pdf_string_command_data.h"
#include "pdf/document/pdf_object.h"
#include "platform/bytes.h"

// A font resource as far as the content interpreter needs it before the font
// model exists: its dictionary, names, how shown bytes split into character
// codes (two bytes for composite fonts, one otherwise) and the glyph widths
// the dictionary gives (/Widths, or /DW and /W of the descendant font).
class TdxPDFCustomFont : public TdxPDFObject {
 public:
  static constexpr std::string_view ClassTypeName = "Font";
  using TdxPDFObject::TdxPDFObject;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }

  const std::string& BaseFont() const { return FBaseFont; }
  void SetBaseFont(std::string value) { FBaseFont = std::move(value); }
  const std::string& Subtype() const { return FSubtype; }
  TdxPDFDictionary* Dictionary() const { return FDictionary.get(); }

  // The codes of the bytes, with offsets[0] before the first code and
  // offsets[i + 1] after code i, taken from the per-byte positioning numbers
  // (one per byte plus a trailing one; none gives zeros).
  virtual TdxPDFStringCommandData GetStringData(const TBytes& bytes,
                                                const std::vector<double>& offsets) const;
  // In glyph space units.
  virtual double GetCharacterWidth(uint16_t code) const;
  // Glyph space to text space.
  virtual double WidthFactor() const { return FWidthFactor; }

  // The dictionary as read.
  RefPtr<TdxPDFBase> CreateWriterObject(TdxPDFWriterHelper& helper) override;

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  void ReadSimpleWidths(TdxPDFDictionary* dictionary);
  void ReadCompositeWidths(TdxPDFDictionary* descendant);

  RefPtr<TdxPDFDictionary> FDictionary;
  std::string FBaseFont;
  std::string FSubtype;
  bool FIsComposite = false;
  double FDefaultWidth = 0;
  double FWidthFactor = 0.001;
  std::unordered_map<uint16_t, double> FWidths;
};

using TdxPDFCustomFontPtr = RefPtr<TdxPDFCustomFont>;
