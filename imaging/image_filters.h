#pragma once

#include <memory>

#include "pdf/base/filters/custom_stream_filter.h"

// JPEG: the data passes unchanged; only the scanline source decodes it.
class TdxPDFDCTDecodeFilter : public TdxPDFCustomStreamFilter {
 public:
  std::string GetName() const override { return "DCTDecode"; }
  std::string GetShortName() const override { return "DCT"; }
  bool ColorTransform() const { return FColorTransform; }

  TdxPDFScanlineTransformationResult CreateScanlineSource(IdxPDFDocumentImage* image,
                                                          int componentCount,
                                                          TByteSpan data) override;
  // Decoded at the smallest of libjpeg's scales (eighths) that keeps the wanted size.
  TdxPDFScanlineTransformationResult CreateReducedScanlineSource(IdxPDFDocumentImage* image,
                                                                 int componentCount, TByteSpan data,
                                                                 TdxSize wanted) override;
  void Write(TdxPDFDictionary* parameters) const override;

 protected:
  TBytes DoDecode(TByteSpan data) override { return TBytes(data.begin(), data.end()); }
  void ReadDecodeParameters(const TdxPDFDictionary* parameters) override;

 private:
  bool FColorTransform = false;
};

// JPEG 2000: only images use it, so a plain decode gives nothing.
class TdxPDFJPXDecodeFilter : public TdxPDFCustomStreamFilter {
 public:
  std::string GetName() const override { return "JPXDecode"; }
  std::string GetShortName() const override { return "JPX"; }

  TdxPDFScanlineTransformationResult CreateScanlineSource(IdxPDFDocumentImage* image,
                                                          int componentCount,
                                                          TByteSpan data) override;
  // Decoded with the finest resolution levels left out, as many as keep
  // twice the wanted size.
  TdxPDFScanlineTransformationResult CreateReducedScanlineSource(IdxPDFDocumentImage* image,
                                                                 int componentCount, TByteSpan data,
                                                                 TdxSize wanted) override;

 protected:
  TBytes DoDecode(TByteSpan data) override;
};

// The /JBIG2Globals bytes shared by the pages of a JBIG2 document.
struct TdxJBIG2GlobalSegments {
  TBytes FData;
};

class TdxPDFJBIG2DecodeFilter : public TdxPDFCustomStreamFilter {
 public:
  std::string GetName() const override { return "JBIG2Decode"; }
  std::string GetShortName() const override { return "JBIG2Decode"; }
  const TdxJBIG2GlobalSegments* GlobalSegments() const { return FGlobalSegments.get(); }

  // Decodes at the image's size, so that the rows always fit the image.
  TdxPDFScanlineTransformationResult CreateScanlineSource(IdxPDFDocumentImage* image,
                                                          int componentCount,
                                                          TByteSpan data) override;
  void Write(TdxPDFDictionary* parameters) const override;

 protected:
  TBytes DoDecode(TByteSpan data) override;
  void ReadDecodeParameters(const TdxPDFDictionary* parameters) override;

 private:
  std::unique_ptr<TdxJBIG2GlobalSegments> FGlobalSegments;
};

// Registers the filters above in the stream-filter registry of the base
// library. Part of the engine's initialisation (TdxPDFEngine::Initialize),
// which runs it once before the first document is read, so the registry is
// complete before any thread decodes.
class TdxPDFImageFilters {
 public:
  static void Register();
};
