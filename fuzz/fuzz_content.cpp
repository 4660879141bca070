// The content parser and interpreter on arbitrary bytes, as a page's content
// with resources of every kind (forms that draw each other, fonts, an
// ExtGState with a soft mask, colour spaces, patterns, a shading). Each input
// is read, interpreted, written and read back: the commands read back must
// be the same operators, and a list nobody changed must give back its bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/parser/structure_parser.h"
#include "pdf/content/command_interpreter_base.h"
#include "pdf/content/content_commands.h"
#include "pdf/content/content_reader.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/command_list.h"
#include "pdf/document/resources/resources.h"
#include "pdf/document/resources/shading_pattern.h"
#include "pdf/interactive/pdf_engine.h"

namespace {

struct TObjectText {
  int32_t Number;
  const char* Text;
};

const TObjectText kObjects[] = {
    {1, "<< /Type /Page /Resources 2 0 R >>"},
    {2,
     "<< /Font << /F1 3 0 R /F2 4 0 R /F3 4 >> /XObject << /Fm0 5 0 R /Fm1 6 0 R /Im0 7 0 R "
     "/Bad 99 0 R >> /ExtGState << /GS0 8 0 R /GS1 << /CA 0.5 /BM [/Multiply] /D [[2] 1] >> >> "
     "/ColorSpace << /CS0 [/Pattern /DeviceRGB] /CS1 9 0 R /CS2 [/Indexed /DeviceRGB 1 "
     "<00FF00FF00FF>] >> "
     "/Pattern << /P0 10 0 R /P1 11 0 R >> /Shading << /Sh0 12 0 R >> >>"},
    {3, "<< /Type /Font /Subtype /Type1 /BaseFont /Times /FirstChar 32 /Widths [250 300 400] >>"},
    {4,
     "<< /Type /Font /Subtype /Type0 /BaseFont /Wide /DescendantFonts [<< /DW 1000 /W [1 [500 600] "
     "10 20 300] >>] >>"},
    {5,
     "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources 2 0 R /Length 21 >>\n"
     "stream\n/Fm1 Do 0 0 m 1 1 l S\nendstream"},
    {6,
     "<< /Type /XObject /Subtype /Form /BBox [0 0 5 5] /Matrix [0 1 -1 0 0 0] /Length 11 >>\n"
     "stream\n/Fm0 Do q q\nendstream"},
    {7,
     "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace "
     "/DeviceGray "
     "/Length 1 >>\nstream\nx\nendstream"},
    {8, "<< /Type /ExtGState /LW 2 /CA 0.5 /SMask /None /D [[3 2] 0] /LC 1 >>"},
    {9, "[/ICCBased 13 0 R]"},
    {10,
     "<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 4 4] /XStep 4 /YStep 4 "
     "/Resources 2 0 R /Length 14 >>\nstream\n0 0 2 2 re f Q\nendstream"},
    {11, "<< /PatternType 2 /Shading 12 0 R >>"},
    {12, "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 1] >>"},
    {13, "<< /N 3 /Length 0 >>\nstream\n\nendstream"},
};

void Fail() {
  std::abort();
}

// The operators in order, groups with their nesting. An inline image whose
// data had no usable length ended where what followed looked like content,
// and what follows it is not the same once written again: the sequence stops
// there.
std::string Sequence(const TdxPDFCommandList& list, bool stopAtSearchedImage, bool& stop,
                     int level = 0) {
  std::string text;
  for (const auto& command : list) {
    if (stop) break;
    auto* image = dynamic_cast<TdxPDFPaintImageCommand*>(command.get());
    if (image && image->DataEndSearched() && stopAtSearchedImage) {
      stop = true;
      break;
    }
    text += command->GetName();
    if (TdxPDFCommandList* nested = command->GetCommandList(); nested && level < 300) {
      text += "{" + Sequence(*nested, stopAtSearchedImage, stop, level + 1);
      if (stop) return text;
      text += "}";
    }
    text += " ";
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TdxPDFEngine::Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RefPtr<TdxPDFDocumentRepository> repository = MakeRef<TdxPDFDocumentRepository>();
  for (const TObjectText& object : kObjects) {
    RefPtr<TdxPDFStructureParser> parser = MakeRef<TdxPDFStructureParser>(repository.get());
    RefPtr<TdxPDFBase> parsed = parser->ReadObject(ToBytes(object.Text), 0);
    parsed->SetNumber(object.Number);
    if (auto* stream = PDFCast<TdxPDFStream>(parsed.get()))
      stream->Dictionary()->SetNumber(object.Number);
    repository->Add(object.Number, parsed.get(), true);
  }
  RefPtr<TdxPDFResources> resources =
      TdxPDFRepositoryObjects::CreateResources(repository.get(), repository->GetDictionary(1));

  TBytes content(data, data + size);
  auto first = MakeRef<TdxPDFCommandList>();
  TdxPDFContentReader::Read(*first, content, repository.get(), resources.get());
  if (first->GetContentData(nullptr, resources.get()) != content) Fail();

  TdxPDFExportParameters parameters;
  parameters.Bounds = TdxRectF(0, 792, 612, 0);
  parameters.ScaleFactor = 1;
  TdxPDFCustomCommandInterpreter interpreter;
  interpreter.Export(first.get(), &parameters);
  if (auto* pattern = dynamic_cast<TdxPDFTilingPattern*>(resources->GetPattern("P0"))) {
    TdxPDFCustomCommandInterpreter cell;
    cell.Export(TdxPDFContentReader::GetPatternCommands(pattern).get(), &parameters);
  }

  TBytes written = first->ToByteArray(nullptr, resources.get());
  auto second = MakeRef<TdxPDFCommandList>();
  TdxPDFContentReader::Read(*second, written, repository.get(), resources.get());
  bool stopped = false, unused = false;
  std::string before = Sequence(*first, true, stopped);
  std::string after = Sequence(*second, false, unused);
  if (stopped ? after.compare(0, before.size(), before) != 0 : after != before) Fail();

  resources = nullptr;
  TdxPDFRepositoryObjects::ReleaseResolvedObjects(repository.get());
  return 0;
}
