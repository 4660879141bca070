#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "pdf/base/filters/custom_stream_filter.h"
#include "pdf/base/geometry/pdf_rectangle.h"
#include "pdf/base/geometry/pdf_transformation_matrix.h"
#include "pdf/document/pdf_object.h"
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
};

// An image XObject or an inline image, as far as it is kept before the image
// model exists: size, bits per component, mask flag, colour space, filters
// and the still encoded bytes. An inline image keeps the entries it was
// written with and writes them back unchanged.
class TdxPDFDocumentImage : public TdxPDFXObject {
 public:
  static constexpr std::string_view ClassTypeName = "Image";
  using TdxPDFXObject::TdxPDFXObject;

  std::string GetTypeName() const override { return std::string(ClassTypeName); }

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
  TdxPDFCustomColorSpace* ColorSpace() const;
  const TdxPDFStreamFilters& Filters() const { return FFilters; }
  // The stored bytes, still encoded.
  const TBytes& Data() const { return FData; }

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  TBytes FData;
  TdxPDFStreamFilters FFilters;
  RefPtr<TdxPDFObject> FColorSpace;
  int64_t FWidth = 0;
  int64_t FHeight = 0;
  int64_t FBitsPerComponent = 1;
  bool FImageMask = false;
  bool FIsInline = false;
};
