#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf/base/geometry/pdf_font_metrics_metadata.h"
#include "pdf/base/geometry/pdf_rectangle.h"
#include "pdf/base/geometry/pdf_string_command_data.h"
#include "pdf/document/objects/pdf_object.h"
#include "platform/bytes.h"
#include "platform/geometry.h"

class TdxPDFCharacterMapping;
class TdxPDFCustomFont;
class TdxPDFFontFacade;
class TdxPDFStream;

// Base of every font encoding: how shown bytes split into codes and what is
// written under /Encoding. The concrete encodings live with the fonts.
class TdxPDFCustomEncoding : public TdxPDFObject {
 public:
  using TdxPDFObject::TdxPDFObject;

  // The name written when the encoding is written as a name.
  virtual std::string GetBaseEncodingName() const { return {}; }
  virtual bool CanBeWrittenAsName() const { return false; }
  // The codes of the shown bytes with their values (byte, CID) and one
  // offset per code plus the one after the last, from the per-byte
  // adjustments of a TJ array (one per byte plus a trailing one; none gives zeros).
  virtual TdxPDFStringCommandData GetStringData(const TBytes& bytes,
                                                const std::vector<double>& glyphOffsets) const = 0;
  virtual bool IsVertical() const { return false; }
  virtual bool ShouldUseEmbeddedFontEncoding() const = 0;

  // A name when CanBeWrittenAsName (null for an empty name), else the dictionary Write fills.
  RefPtr<TdxPDFBase> CreateWriterObject(TdxPDFWriterHelper& helper) override;
};

enum TdxPDFFontStretch {
  fsUltraCondensed,
  fsExtraCondensed,
  fsCondensed,
  fsSemiCondensed,
  fsNormal,
  fsSemiExpanded,
  fsExpanded,
  fsExtraExpanded,
  fsUltraExpanded
};

// What a font program the system embeds tells of itself, for its descriptor.
struct TdxPDFFontDescriptorData {
  double FAscent = 0;
  // Left, bottom, right, top in glyph space.
  int32_t FBBox[4] = {0, 0, 0, 0};
  bool FBold = false;
  double FDescent = 0;
  int32_t FFontFlags = 0;
  double FItalicAngle = 0;
  int32_t FNumGlyphs = 0;
};

// A font's metrics and flags from its /FontDescriptor. The parent is the font.
// The descriptor classes of the font kinds read, check and write the
// embedded program.
class TdxPDFCustomFontDescriptor : public TdxPDFObject {
 public:
  static constexpr std::string_view ClassTypeName = "FontDescriptor";
  using TdxPDFObject::TdxPDFObject;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }

  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

  TdxPDFCustomFont* Font() const;
  // The stored values when Ascent is not 0 and Descent negative, or the box
  // is empty; else max(box top, 0) and min(box bottom, 0).
  double Ascent() const;
  double Descent() const;
  double StoredAscent() const { return FAscent; }
  double StoredDescent() const { return FDescent; }
  double AvgWidth() const { return FAvgWidth; }
  int32_t CapHeight() const { return FCapHeight; }
  const std::string& CharSet() const { return FCharSet; }
  int32_t Flags() const { return FFlags; }
  const TdxPDFRectangle& FontBBoxRectangle() const { return FFontBBox; }
  TdxRectF FontBBox() const;
  const std::string& FontFamily() const { return FFontFamily; }
  const std::string& FontName() const { return FFontName; }
  void SetFontName(std::string value) { FFontName = std::move(value); }
  TdxPDFFontStretch FontStretch() const { return FFontStretch; }
  int32_t FontWeight() const { return FFontWeight; }
  bool HasData() const { return FHasData; }
  double ItalicAngle() const { return FItalicAngle; }
  double Leading() const { return FLeading; }
  double MaxWidth() const { return FMaxWidth; }
  double MissingWidth() const { return FMissingWidth; }
  double StemH() const { return FStemH; }
  double StemV() const { return FStemV; }
  int32_t XHeight() const { return FXHeight; }
  // The values of a program the system embeds: rounded ascent, negated
  // descent, cap height 500, weight 700 when bold; counts as read.
  void Assign(const TdxPDFFontDescriptorData& data);
  // The stream under the key (FontFile, FontFile2, FontFile3), references resolved.
  TdxPDFStream* GetFontFileStream(std::string_view key, TdxPDFDictionary* dictionary) const;

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;
  // Writes the embedded program; the descriptor kinds of the fonts know it.
  virtual void WriteFontFile(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary);

 private:
  double FAscent = 0;
  double FAvgWidth = 0;
  int32_t FCapHeight = 0;
  std::string FCharSet;
  TBytes FCIDSetData;
  double FDescent = 0;
  int32_t FFlags = 0;
  TdxPDFRectangle FFontBBox = TdxPDFRectangle::Null();
  std::string FFontFamily;
  std::string FFontName;
  TdxPDFFontStretch FFontStretch = fsNormal;
  int32_t FFontWeight = 400;
  bool FHasData = false;
  double FItalicAngle = 0;
  double FLeading = 0;
  double FMaxWidth = 0;
  double FMissingWidth = 0;
  double FStemH = 0;
  double FStemV = 0;
  int32_t FXHeight = 0;
};

// /CIDSystemInfo of a CID font or an embedded CMap.
class TdxPDFCIDSystemInfo : public TdxPDFObject {
 public:
  static constexpr std::string_view ClassTypeName = "CIDSystemInfo";
  using TdxPDFObject::TdxPDFObject;
  // No /Type is written.
  std::string GetTypeName() const override { return {}; }
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

  const std::string& Registry() const { return FRegistry; }
  const std::string& Ordering() const { return FOrdering; }
  int32_t Supplement() const { return FSupplement; }

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  std::string FRegistry = "Adobe";
  std::string FOrdering = "Identity";
  int32_t FSupplement = 0;
};

// Base of every PDF font. The font kinds (simple, TrueType, Type 1, Type 3,
// composite) fill the hooks of the read: the encoding, the widths, the
// descriptor. A font is read once under the repository lock and only read
// afterwards; what it builds later (the ToUnicode mapping, the metrics) is
// built once however many threads ask.
class TdxPDFCustomFont : public TdxPDFObject {
 public:
  static constexpr std::string_view ClassTypeName = "Font";
  explicit TdxPDFCustomFont(TdxPDFObject* parent);
  ~TdxPDFCustomFont() override;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }

  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

  const std::string& BaseFont() const { return FBaseFont; }
  void SetBaseFont(std::string value) { FBaseFont = std::move(value); }
  const std::string& Name() const { return FName; }
  const std::string& SubsetName() const { return FSubsetName; }
  // A new unique name per font: 31 upper-case hexadecimal digits.
  const std::string& UniqueName() const { return FUniqueName; }
  // A generated font's widths change with its program: read them where the
  // program is read, in the facade's function (see UpdateProgram), or through
  // GetCharacterWidth.
  const std::vector<double>& Widths() const { return FWidths; }
  int32_t AvgGlyphWidth() const { return FAvgGlyphWidth; }
  double MaxGlyphWidth() const;
  TdxPDFCustomEncoding* Encoding() const { return FEncoding.get(); }
  void SetEncoding(TdxPDFCustomEncoding* encoding) { FEncoding = encoding; }
  // Null for a font read without a descriptor object.
  TdxPDFCustomFontDescriptor* FontDescriptor() const { return FFontDescriptor.get(); }
  void SetFontDescriptor(TdxPDFCustomFontDescriptor* descriptor) { FFontDescriptor = descriptor; }
  // The descriptor's box; the empty rectangle without a descriptor.
  TdxRectF FontBBox() const;
  bool Italic() const;
  bool Symbolic() const;
  int32_t Weight() const;
  int32_t PitchAndFamily() const;
  bool IsVertical() const;
  bool ShouldUseEmbeddedFontEncoding() const;
  // The decoded bytes of the /ToUnicode stream, or the program of the
  // mapping SetCMap gave; empty without either.
  TBytes ToUnicodeData() const;
  // The mapping of the ToUnicode data, parsed on first use; null without
  // data or when the CMap cannot be read. Whoever holds it may read it while
  // SetCMap replaces it on another thread.
  std::shared_ptr<const TdxPDFCharacterMapping> CMap() const;
  // Makes the mapping (and its program) the font's ToUnicode: a generated
  // font's, as its subset grows.
  void SetCMap(std::unique_ptr<TdxPDFCharacterMapping> mapping);
  // Computed on first use by UpdateMetrics.
  TdxPDFFontMetricsMetadata Metrics() const;

  // The codes of the bytes through the encoding (single bytes without one).
  TdxPDFStringCommandData GetStringData(const TBytes& bytes,
                                        const std::vector<double>& offsets) const;
  // In glyph space units; a code of a simple font, a CID of a composite one.
  virtual double GetCharacterWidth(int32_t code) const = 0;
  // Glyph space to text space.
  virtual double WidthFactor() const { return 0.001; }
  virtual double HeightFactor() const { return WidthFactor(); }
  virtual bool CanRegister() const { return true; }
  virtual bool HasFontDescriptorData() const;
  virtual std::string GetSubTypeName() const { return {}; }

  // The drawing layer's facade of the font, made by the function once
  // however many threads ask (and again after ResetFacade); the function
  // must not raise. Drawing holds the facade it got while it draws.
  std::shared_ptr<const TdxPDFFontFacade> GetFacade(
      const std::function<std::shared_ptr<const TdxPDFFontFacade>()>& create) const {
    std::lock_guard lock(FFacadeLock);
    if (!FFacadeMade) {
      FFacade = create();
      FFacadeMade = true;
    }
    FFacadeAsked = true;
    return FFacade;
  }
  // Drops the facade unless it was asked for since the last call (the next
  // drawing makes it anew; whoever holds it keeps theirs): the fonts of pages
  // the view has left. Whether it went.
  bool ReleaseFacadeUnasked() const {
    std::lock_guard lock(FFacadeLock);
    if (std::exchange(FFacadeAsked, false) || !FFacade) return false;
    FFacade = nullptr;
    FFacadeMade = false;
    return true;
  }
  // Changes the font's program (a generated font's subset grew) by the
  // function, under the lock facades are made under; the next drawing makes
  // its facade anew.
  void UpdateProgram(const std::function<void()>& update) {
    std::lock_guard lock(FFacadeLock);
    update();
    FFacade = nullptr;
    FFacadeMade = false;
  }
  // Reads what UpdateProgram changes by the function, under the same lock:
  // a save writes a generated font while a drawing thread may update it.
  void ReadProgram(const std::function<void()>& read) const {
    std::lock_guard lock(FFacadeLock);
    read();
  }

  // Splits BaseFont: six upper-case characters and "+" make the subset tag.
  void ParseBaseFontName();

 protected:
  void Initialize() override;
  void CreateSubObjects() override;
  void DoRead(TdxPDFDictionary* dictionary) override;

  virtual RefPtr<TdxPDFCustomFontDescriptor> CreateFontDescriptor();
  virtual TdxPDFFontMetricsMetadata UpdateMetrics() const;
  virtual double GetVerticalOffset() const { return 0; }
  virtual TdxPDFDictionary* GetFontDescriptorDictionary(TdxPDFDictionary* dictionary);
  virtual TdxPDFDictionary* GetDescendantFontDictionary(TdxPDFDictionary* dictionary);
  virtual void ReadWidths(TdxPDFDictionary*) {}
  virtual void ReadEncoding(TdxPDFBase*) { FEncoding = nullptr; }
  virtual void ReadFontDescriptor(TdxPDFDictionary* dictionary);
  virtual void ReadToUnicode(TdxPDFDictionary* dictionary);

  std::vector<double> FWidths;

 private:
  int32_t FAvgGlyphWidth = 0;
  RefPtr<TdxPDFCustomEncoding> FEncoding;
  RefPtr<TdxPDFCustomFontDescriptor> FFontDescriptor;
  std::string FBaseFont;
  std::string FName;
  std::string FSubsetName;
  std::string FUniqueName;
  TBytes FToUnicode;
  mutable std::once_flag FCMapOnce;
  // Text recognition on one thread reads the mapping while the appearance
  // builder on another gives a generated font a new one. A leaf lock: only
  // the pointer is read and replaced under it.
  mutable std::mutex FCMapLock;
  mutable std::shared_ptr<const TdxPDFCharacterMapping> FCMap;
  bool FCMapSet = false;
  mutable std::mutex FFacadeLock;
  mutable bool FFacadeMade = false;
  mutable bool FFacadeAsked = false;
  mutable std::shared_ptr<const TdxPDFFontFacade> FFacade;
  mutable std::once_flag FMetricsOnce;
  mutable TdxPDFFontMetricsMetadata FMetrics = TdxPDFFontMetricsMetadata::Create();
};

using TdxPDFCustomFontPtr = RefPtr<TdxPDFCustomFont>;
