/*
 * Reads shadings and patterns from their dictionaries and supplies the objects a save writes for
 * them. Shadings and plain patterns hand back what they were read from, while a tiling pattern
 * builds a new dictionary because its content may come from changed commands. Its command list
 * sits in an atomic pointer that owns one reference, filled by SetCommands and emptied by
 * ReleaseContent or the destructor.
 */
#include "pdf/document/shading_pattern.h"

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/command_list.h"
#include "pdf/document/repository_objects.h"
#include "pdf/document/resources.h"
#include "pdf/document/writer_dictionary.h"
#include "pdf/document/writer_helper.h"

void TdxPDFCustomShading::DoRead(TdxPDFDictionary* dictionary) {
  FDictionary = dictionary;
  auto* type = PDFCast<TdxPDFInteger>(
      TdxPDFRepositoryObjects::Resolve(GetRepository(), dictionary->GetValue("ShadingType")));
  // A missing or non-integer type gives 0, which is none of the shading types PDF defines (1 to
  // 7).
  FShadingType = type ? type->Value() : 0;
}

RefPtr<TdxPDFBase> TdxPDFCustomShading::CreateWriterObject(TdxPDFWriterHelper&) {
  // A shading read from a stream hands back the stream itself; its dictionary alone would lose the
  // data.
  if (FDictionary && FDictionary->StreamRef()) return RefPtr<TdxPDFBase>(FDictionary->StreamRef());
  return FDictionary;
}

void TdxPDFCustomPattern::DoRead(TdxPDFDictionary* dictionary) {
  FDictionary = dictionary;
  auto* matrix = PDFCast<TdxPDFArray>(
      TdxPDFRepositoryObjects::Resolve(GetRepository(), dictionary->GetValue("Matrix")));
  FMatrix = matrix ? TdxPDFUtils::ArrayToMatrix(matrix) : TdxPDFTransformationMatrix::Create();
}

RefPtr<TdxPDFBase> TdxPDFCustomPattern::CreateWriterObject(TdxPDFWriterHelper&) {
  return FDictionary;
}

TdxPDFTilingPattern::~TdxPDFTilingPattern() {
  if (TdxPDFCommandList* commands = FCommands.exchange(nullptr)) commands->Release();
}

void TdxPDFTilingPattern::DoRead(TdxPDFDictionary* dictionary) {
  TdxPDFCustomPattern::DoRead(dictionary);
  TdxPDFDocumentRepository* repository = GetRepository();
  // Null for a dictionary without a stream; GetStreamData then returns no bytes.
  FStream = dictionary->StreamRef();
  // Each entry goes through Resolve, so a value given as an indirect reference is read like a
  // direct one.
  auto value = [&](std::string_view key) {
    return TdxPDFRepositoryObjects::Resolve(repository, dictionary->GetValue(key));
  };
  auto* box = PDFCast<TdxPDFArray>(value("BBox"));
  FBBox = box ? TdxPDFRectangle::Create(box) : TdxPDFRectangle();
  auto number = [&](std::string_view key) {
    auto* n = PDFCast<TdxPDFNumericObject>(value(key));
    return n ? n->AsDouble() : 0.0;
  };
  // A missing or non-numeric step becomes 0, whereas the paint and tiling types below keep their
  // default of 1.
  FXStep = number("XStep");
  FYStep = number("YStep");
  if (auto* type = PDFCast<TdxPDFInteger>(value("PaintType"))) FPaintType = type->Value();
  if (auto* type = PDFCast<TdxPDFInteger>(value("TilingType"))) FTilingType = type->Value();
  FResources = TdxPDFRepositoryObjects::CreateResources(repository, dictionary);
}

TBytes TdxPDFTilingPattern::GetStreamData() const {
  return FStream ? FStream->UncompressedData() : TBytes();
}

TdxPDFCommandList* TdxPDFTilingPattern::SetCommands(RefPtr<TdxPDFCommandList> commands) {
  if (!commands) return Commands();
  return TdxPDFCommandList::PublishOnce(FCommands, std::move(commands));
}

void TdxPDFTilingPattern::ReleaseContent() {
  // The commands and the resources go under one lock, so another holder of it does not find one
  // without the other.
  std::lock_guard<std::recursive_mutex> lock(FLock);
  if (TdxPDFCommandList* commands = FCommands.exchange(nullptr)) commands->Release();
  FResources = nullptr;
}

RefPtr<TdxPDFBase> TdxPDFTilingPattern::CreateWriterObject(TdxPDFWriterHelper& helper) {
  RefPtr<TdxPDFWriterDictionary> dictionary = helper.CreateDictionary();
  // The three keys left out describe the stored bytes and would be wrong for content written from
  // changed commands.
  if (FDictionary)
    for (const auto& [key, value] : FDictionary->Entries())
      if (key != "Length" && key != "Filter" && key != "DecodeParms") dictionary->Add(key, value);
  TdxPDFCommandList* commands = Commands();
  // Unchanged commands are saved as they were read: filters and encoded bytes.
  if (commands && !commands->KeepsSourceData(helper.Context()))
    commands->WriteTo(helper, *dictionary, FResources.get());
  else
    TdxPDFWriterHelper::SetStreamAsRead(*dictionary, FStream.get());
  return dictionary;
}
