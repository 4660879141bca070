#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pdf/base/filters/custom_stream_filter.h"
#include "pdf/base/geometry/pdf_rectangle.h"
#include "pdf/base/geometry/pdf_transformation_matrix.h"
#include "pdf/document/objects/pdf_object.h"
#include "platform/bytes.h"

class TdxPDFCommandList;
class TdxPDFCustomColorSpace;
class TdxPDFResources;
class TdxPDFStream;
class TdxPDFWriter;

// An XObject: a model object that carries a stream. Its lock guards what is
// built lazily from the stream (a form's commands).
class TdxPDFXObject : public TdxPDFObject {
 public:
  static constexpr std::string_view ClassTypeName = "XObject";
  using TdxPDFObject::TdxPDFObject;
  using TdxPDFObject::Write;

  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  virtual class TdxPDFXForm* AsXForm() { return nullptr; }

  TdxPDFStream* Stream() const { return FStream.get(); }
  void SetStream(TdxPDFStream* stream);
  TdxPDFDictionary* Dictionary() const { return FDictionary.get(); }
  // The stream's bytes decoded through its filters; empty without a stream.
  TBytes GetStreamData() const;
  std::recursive_mutex& Lock() { return FLock; }

  // "Type" "XObject", "Subtype" and, until the kinds write their own
  // entries, the other entries and the stored bytes as they were read.
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;
  void WriteRawEntries(TdxPDFWriterDictionary& dictionary) const;

  RefPtr<TdxPDFDictionary> FDictionary;
  RefPtr<TdxPDFStream> FStream;

 private:
  std::recursive_mutex FLock;
};

// A form XObject: content drawn into its bounding box through its matrix.
// Its commands are parsed by the content library on first use and published
// once complete; a save writes back the stream's own bytes while nobody has
// changed the commands.
class TdxPDFXForm : public TdxPDFXObject {
 public:
  static constexpr std::string_view ClassTypeName = "Form";
  using TdxPDFXObject::TdxPDFXObject;
  ~TdxPDFXForm() override;

  std::string GetTypeName() const override { return std::string(ClassTypeName); }
  TdxPDFXForm* AsXForm() override { return this; }

  const TdxPDFRectangle& BBox() const { return FBBox; }
  void SetBBox(const TdxPDFRectangle& value) { FBBox = value; }
  const TdxPDFTransformationMatrix& Matrix() const { return FMatrix; }
  void SetMatrix(const TdxPDFTransformationMatrix& value) { FMatrix = value; }
  TdxPDFResources* Resources() const { return FResources.get(); }
  void SetResources(TdxPDFResources* value);

  // The parsed commands; null until parsed. A user on another thread than the
  // one that may replace them takes them under the lock (see the content reader).
  TdxPDFCommandList* Commands() const { return FCommands.load(std::memory_order_acquire); }
  // Publishes a parsed list; a list published before stays and is returned.
  TdxPDFCommandList* SetCommands(RefPtr<TdxPDFCommandList> commands);
  // New content bytes; the next use parses them. Under the lock.
  void ReplaceCommands(const TBytes& content);
  // Drops the commands and the resources (a form whose commands name it
  // again would otherwise keep itself alive). Under the lock.
  void ReleaseContent();
  // A drawing took the commands, which were charged so many bytes of the
  // document's content budget when parsed. Under the lock.
  void NoteCommandsAsked() { FCommandsAsked = true; }
  void NoteContentCharged(int64_t size) { FContentCharged += size; }
  // Drops commands nobody changed and no drawing took since the last call
  // (those of pages the view has left; the next drawing parses the content
  // again, a drawing holds the list it took), giving their bytes back to the
  // budget. Whether they went.
  bool ReleaseCommandsUnasked();
  // Drops commands nobody changed, asked for or not: those a reading of many
  // pages made for itself alone. Whether they went.
  bool ReleaseCommands();
  // Whether the content was refused for the document's content budget (it
  // then draws nothing and is not decoded again). Under the lock.
  bool IsContentRefused() const { return FContentRefused; }
  void RefuseContent() { FContentRefused = true; }

  // The matrix mapping the form's transformed bounding box onto the rectangle.
  TdxPDFTransformationMatrix GetTransformationMatrix(const TdxPDFRectangle& rect) const;

  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  TdxPDFRectangle FBBox;
  TdxPDFTransformationMatrix FMatrix = TdxPDFTransformationMatrix::Create();
  RefPtr<TdxPDFResources> FResources;
  // Holds one reference once published.
  std::atomic<TdxPDFCommandList*> FCommands{nullptr};
  bool FContentRefused = false;
  bool FCommandsAsked = false;
  int64_t FContentCharged = 0;
};

// An image XObject or an inline image: size, bits per component, colour
// space, Decode, masks (stencil, colour key, soft mask with its matte),
// filters and the still encoded bytes. It builds the row chain that turns the
// samples into pixels at a requested size, and is the key of the decoded-image
// cache. An inline image keeps the entries it was written with and writes
// them back unchanged.
class TdxPDFDocumentImage : public TdxPDFXObject, public IdxPDFDocumentImage {
 public:
  static constexpr std::string_view ClassTypeName = "Image";
  using TdxPDFXObject::TdxPDFXObject;
  ~TdxPDFDocumentImage() override;

  std::string GetTypeName() const override { return std::string(ClassTypeName); }

  // An image the program makes (from a picture): the encoded data with its
  // bits per component and size; the rest is set afterwards. It is written
  // from these values, where an image read from a file writes what it read.
  static RefPtr<TdxPDFDocumentImage> Create(TBytes data, int64_t bitsPerComponent, int64_t width,
                                            int64_t height, TdxPDFObject* parent = nullptr);
  void SetFilters(TdxPDFStreamFilters filters) { FFilters = std::move(filters); }
  void SetColorSpace(TdxPDFCustomColorSpace* colorSpace);
  void SetDecodeRanges(std::vector<TdxDoubleRange> ranges) { FDecodeRanges = std::move(ranges); }
  void SetColorKeyMask(std::vector<TdxDoubleRange> mask) { FColorKeyMask = std::move(mask); }
  void SetSoftMask(TdxPDFDocumentImage* mask) { FSoftMask = mask; }
  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

  static RefPtr<TdxPDFDocumentImage> CreateInlineImage(
      TBytes data, bool imageMask, TdxPDFStreamFilters filters, TdxPDFCustomColorSpace* colorSpace,
      TdxPDFDictionary* dictionary, int64_t bitsPerComponent, int64_t width, int64_t height);
  // " BI", a line break, the entries, " ID ", the bytes and "EI" directly after them.
  void WriteInlineImage(TdxPDFWriter& writer, TdxPDFResources* resources,
                        const std::string& colorSpaceName) const;

  bool IsInline() const { return FIsInline; }
  int64_t Width() const { return FWidth; }
  int64_t Height() const { return FHeight; }
  int64_t BitsPerComponent() const { return FBitsPerComponent; }
  bool ImageMask() const { return FImageMask; }
  bool Interpolate() const { return FInterpolate; }
  TdxPDFCustomColorSpace* ColorSpace() const;
  const TdxPDFStreamFilters& Filters() const { return FFilters; }
  // The stored bytes, still encoded.
  const TBytes& Data() const { return FData; }
  TdxPDFDocumentImage* StencilMask() const { return FStencilMask.get(); }
  TdxPDFDocumentImage* SoftMask() const { return FSoftMask.get(); }
  const std::vector<double>& Matte() const { return FMatte; }
  // The /Mask stream is a 1-bit image without colour space or with a one-component one.
  bool HasStencilMask() const;

  // The row chain at the parameters' size; null when the image cannot be decoded.
  TdxPDFScanlineTransformationResult CreateScanlineTransformation(
      const TdxPDFImageParameters& parameters);

  // IdxPDFDocumentImage
  TdxPDFImageData GetImageData(const TdxPDFImageParameters& parameters, bool bgr) override;
  TdxPDFImageParameters GetImageParameters(const TdxPDFImageParameters& requested) override;
  int GetBitsPerComponent() const override { return int(FBitsPerComponent); }
  std::vector<TdxDoubleRange> GetColorKeyMask() const override { return FColorKeyMask; }
  int GetComponentCount() const override;
  std::vector<TdxDoubleRange> GetDecodeRanges() const override { return FDecodeRanges; }
  TdxPDFImageScanlineSourcePtr CreateInterpolator(TdxPDFImageScanlineSourcePtr source,
                                                  const TdxPDFImageParameters& parameters,
                                                  TdxSize sourceSize) override;
  int GetHeight() const override { return int(FHeight); }
  int GetWidth() const override { return int(FWidth); }
  bool GetSMaskInData() const override { return FSMaskInData != 0; }
  bool HasMask() const override { return FImageMask; }

  // Told when the image goes away (the image store drops its cache entry).
  using TdxPDFDestroyListener = void (*)(void* owner, TdxPDFDocumentImage* image);
  void AddListener(void* owner, TdxPDFDestroyListener listener);
  void RemoveListener(void* owner);
  // Drops the kept decoded samples (and its masks'); the next drawing decodes again.
  void ReleaseStoredSamples();
  bool HasStoredSamples() const {
    std::lock_guard lock(FTransformationLock);
    return FStoredSource != nullptr;
  }

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  // An image made by the program written inline, entry by entry from its values.
  void WriteBuiltInlineImage(TdxPDFWriter& writer, TdxPDFResources* resources,
                             const std::string& colorSpaceName) const;
  void ReadDecodeRanges(TdxPDFBase* decode);
  void ReadMasks(TdxPDFDictionary* dictionary);
  // Width and height inside the pixel limits, and rows inside the row limit.
  bool IsDecodable() const;
  // wanted: a size the last filter may decode at instead of the image's
  // (empty: the image's).
  TdxPDFScanlineTransformationResult CreateFilterTransformation(int componentCount, TdxSize wanted);

  TBytes FData;
  TdxPDFStreamFilters FFilters;
  RefPtr<TdxPDFObject> FColorSpace;
  int64_t FWidth = 0;
  int64_t FHeight = 0;
  int64_t FBitsPerComponent = 1;
  bool FImageMask = false;
  bool FIsInline = false;
  bool FInterpolate = false;
  uint8_t FSMaskInData = 0;
  std::vector<TdxDoubleRange> FDecodeRanges;
  std::vector<TdxDoubleRange> FColorKeyMask;
  std::vector<double> FMatte;
  RefPtr<TdxPDFDocumentImage> FStencilMask;
  RefPtr<TdxPDFDocumentImage> FSoftMask;
  // The filters' rewindable source, kept so that the next chain skips decoding.
  mutable std::mutex FTransformationLock;
  std::shared_ptr<TdxPDFCommonImageScanlineSource> FStoredSource;
  TdxPDFPixelFormat FStoredFormat = pfUnknown;
  std::mutex FListenersLock;
  std::vector<std::pair<void*, TdxPDFDestroyListener>> FListeners;
};
