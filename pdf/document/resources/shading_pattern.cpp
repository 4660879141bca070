/*
 * Reads shadings and patterns from their dictionaries, works out shading colours, and writes both
 * back. A read resolves indirect values through the repository and turns them into fields; colour
 * evaluation and the writers then work from those fields. Shadings and shading patterns are
 * written key by key from the fields, while a tiling pattern starts from a copy of the dictionary
 * it was read from. A tiling pattern's parsed commands sit behind an atomic pointer, which decides
 * whether a save writes new content or the stored bytes.
 */
#include "pdf/document/resources/shading_pattern.h"

#include <cmath>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/color_space.h"
#include "pdf/document/resources/command_list.h"
#include "pdf/document/resources/functions/pdf_function.h"
#include "pdf/document/resources/graphics_state_parameters.h"
#include "pdf/document/resources/resources.h"

// Shadings

TdxPDFCustomShading::~TdxPDFCustomShading() = default;

// A box counts as absent only when all four sides are 0. An empty box elsewhere, such as 5 5 5 5,
// still counts as present.
bool TdxPDFCustomShading::HasBBox() const {
  return !(FBBox.FLeft == 0 && FBBox.FBottom == 0 && FBBox.FRight == 0 && FBBox.FTop == 0);
}

// For values that may be given directly or by reference.
TdxPDFBase* TdxPDFCustomShading::GetResolved(TdxPDFDictionary* dictionary,
                                             std::string_view key) const {
  return TdxPDFRepositoryObjects::Resolve(GetRepository(), dictionary->GetValue(key));
}

void TdxPDFCustomShading::DoRead(TdxPDFDictionary* dictionary) {
  TdxPDFDocumentRepository* repository = GetRepository();
  TdxPDFBase* colorSpace = dictionary->GetValue("ColorSpace");
  // Without a colour space nothing else is read: the shading is not drawn.
  if (!colorSpace) return;
  FColorSpace = TdxPDFRepositoryObjects::CreateColorSpace(repository, colorSpace, nullptr, this);
  if (auto* background = PDFCast<TdxPDFArray>(GetResolved(dictionary, "Background")))
    FBackgroundColor = TdxPDFColor::Create(background);
  // The resolved value only tells an array from a single function. The single function is parsed
  // from the unresolved entry, so Parse still sees a reference if there was one.
  if (TdxPDFBase* function = GetResolved(dictionary, "Function")) {
    if (auto* array = PDFCast<TdxPDFArray>(function)) {
      // Elements that parse to null are left out. An array with one usable function is from here
      // on treated like a single function, in evaluation and in writing.
      for (int i = 0; i < array->Count(); ++i)
        if (auto parsed = TdxPDFCustomFunction::Parse(repository, array->GetElement(i), this))
          FFunctions.push_back(std::move(parsed));
    } else if (auto parsed = TdxPDFCustomFunction::Parse(repository,
                                                         dictionary->GetValue("Function"), this)) {
      FFunctions.push_back(std::move(parsed));
    }
  } else if (IsFunctionRequired()) {
    // Reached only when the entry itself is missing or resolves to null, in a kind that needs a
    // function. A shading without a colour space has returned before this check.
    TdxPDFUtils::Abort();
  }
  auto* box = PDFCast<TdxPDFArray>(GetResolved(dictionary, "BBox"));
  FBBox = box ? TdxPDFRectangle::Create(box) : TdxPDFRectangle();
  FUseAntiAliasing = TdxPDFUtils::ConvertToBoolean(GetResolved(dictionary, "AntiAlias"), false);
}

// With no functions the arguments themselves are the colour components. One function supplies all
// the components, so an output of 0.1, 0.2, 0.3 is taken whole. With several, position in the list
// decides the component: outputs of (0.4, 0.7) and (0.9) give the components 0.4 and 0.9.
TdxPDFColor TdxPDFCustomShading::TransformFunction(const std::vector<double>& arguments) const {
  std::vector<double> components;
  if (FFunctions.empty()) {
    components = arguments;
  } else if (FFunctions.size() == 1) {
    components = FFunctions[0]->CreateTransformedComponents(arguments);
  } else {
    // One colour component per function.
    for (const auto& function : FFunctions) {
      std::vector<double> output = function->CreateTransformedComponents(arguments);
      // Only the first output counts, and an empty output still adds a 0, so later functions keep
      // their component positions.
      components.push_back(output.empty() ? 0.0 : output[0]);
    }
  }
  // Without a colour space the components go into the colour unconverted.
  if (FColorSpace) components = FColorSpace->Transform(components);
  return TdxPDFColor::Create(components);
}

// The base type -1, a missing colour space and an empty background leave their keys out; the box
// and the anti-alias flag are passed on unconditionally.
void TdxPDFCustomShading::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  TdxPDFObject::Write(helper, dictionary);
  if (GetShadingType() != -1) dictionary.Add("ShadingType", static_cast<int32_t>(GetShadingType()));
  if (FColorSpace) dictionary.Add("ColorSpace", helper.PrepareToWrite(FColorSpace.get()));
  if (HasBackground()) dictionary.Add("Background", FBackgroundColor);
  dictionary.Add("BBox", FBBox, true);
  dictionary.Add("AntiAlias", FUseAntiAliasing);
  // The form follows the number of functions kept: one is a plain reference, two or more an array
  // of references in list order, and none writes no key.
  if (FFunctions.size() == 1) {
    dictionary.AddReference("Function", FFunctions[0].get());
  } else if (FFunctions.size() > 1) {
    RefPtr<TdxPDFWriterArray> array = helper.CreateArray();
    for (const auto& function : FFunctions) array->AddReference(function.get());
    dictionary.Add("Function", array);
  }
}

// Patterns

void TdxPDFCustomPattern::DoRead(TdxPDFDictionary* dictionary) {
  // Kept because the tiling pattern copies its entries when it is saved.
  FDictionary = dictionary;
  auto* matrix = PDFCast<TdxPDFArray>(
      TdxPDFRepositoryObjects::Resolve(GetRepository(), dictionary->GetValue("Matrix")));
  FMatrix = matrix ? TdxPDFUtils::ArrayToMatrix(matrix) : TdxPDFTransformationMatrix::Create();
}

void TdxPDFCustomPattern::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  TdxPDFObject::Write(helper, dictionary);
  if (TdxPDFUtils::IsIntegerValid(GetPatternType()))
    dictionary.Add("PatternType", static_cast<int32_t>(GetPatternType()));
  dictionary.Add("Matrix", FMatrix, true);
}

TdxPDFShadingPattern::~TdxPDFShadingPattern() = default;

// After a null is set, Write leaves the shading key out.
void TdxPDFShadingPattern::SetShading(TdxPDFCustomShading* value) {
  FShading = value;
}

// A null is allowed here too; Write tests for it before asking for the assigned values.
void TdxPDFShadingPattern::SetGraphicsState(TdxPDFGraphicsStateParameters* value) {
  FGraphicsState = value;
}

void TdxPDFShadingPattern::DoRead(TdxPDFDictionary* dictionary) {
  TdxPDFDocumentRepository* repository = GetRepository();
  FShading = TdxPDFRepositoryObjects::CreateShading(repository, dictionary->GetValue("Shading"));
  FGraphicsState = TdxPDFRepositoryObjects::CreateGraphicsStateParameters(
      repository,
      TdxPDFRepositoryObjects::ResolveDictionary(repository, dictionary->GetValue("ExtGState")));
  // A pattern without an ExtGState gets a parameters object of its own, so code that runs after a
  // read finds one to work with.
  if (!FGraphicsState) FGraphicsState = TdxPDFGraphicsStateParameters::Create();
  TdxPDFCustomPattern::DoRead(dictionary);
}

void TdxPDFShadingPattern::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  TdxPDFCustomPattern::Write(helper, dictionary);
  if (FShading) dictionary.AddInline("Shading", FShading.get());
  if (FGraphicsState && FGraphicsState->AssignedValues() != 0)
    dictionary.AddInline("ExtGState", FGraphicsState.get());
}

// The atomic pointer holds a counted reference that no smart pointer manages, so it has to be
// released by hand. Exchanging it for null first means the same reference is not released twice.
TdxPDFTilingPattern::~TdxPDFTilingPattern() {
  if (TdxPDFCommandList* commands = FCommands.exchange(nullptr)) commands->Release();
}

void TdxPDFTilingPattern::DoRead(TdxPDFDictionary* dictionary) {
  TdxPDFCustomPattern::DoRead(dictionary);
  TdxPDFDocumentRepository* repository = GetRepository();
  // Holds the stream for later decoding and for saves that keep the stored bytes.
  FStream = dictionary->StreamRef();
  auto value = [&](std::string_view key) {
    return TdxPDFRepositoryObjects::Resolve(repository, dictionary->GetValue(key));
  };
  auto* box = PDFCast<TdxPDFArray>(value("BBox"));
  FBBox = box ? TdxPDFRectangle::Create(box) : TdxPDFRectangle();
  // A missing or non-numeric value gives the default, which is 1 for both steps.
  auto number = [&](std::string_view key, double defaultValue) {
    auto* n = PDFCast<TdxPDFNumericObject>(value(key));
    return n ? n->AsDouble() : defaultValue;
  };
  FXStep = number("XStep", 1);
  FYStep = number("YStep", 1);
  // Without an integer here the fields keep their initial values: paint type 1, which Colored()
  // reports as coloured, and tiling type 0.
  if (auto* type = PDFCast<TdxPDFInteger>(value("PaintType"))) FPaintType = type->Value();
  if (auto* type = PDFCast<TdxPDFInteger>(value("TilingType"))) FTilingType = type->Value();
  FResources = TdxPDFRepositoryObjects::CreateResources(repository, dictionary);
}

// Scales by the box size, not by the steps, and moves the left bottom corner to the origin. For a
// box of 10 20 60 120 and a bitmap of 100 x 200, the box is 50 x 100, both scales are 2 and the
// offsets are -20 and -40, so (10, 20) maps to (0, 0) and (60, 120) to (100, 200).
TdxPDFTransformationMatrix TdxPDFTilingPattern::CreateMatrix(int width, int height) const {
  double boxWidth = std::fabs(static_cast<double>(FBBox.FRight) - FBBox.FLeft);
  double boxHeight = std::fabs(static_cast<double>(FBBox.FTop) - FBBox.FBottom);
  // Has to come before the divisions below; a box with no width or no height has no scale.
  if (boxWidth == 0 || boxHeight == 0) return TdxPDFTransformationMatrix::Create();
  double sx = width / boxWidth, sy = height / boxHeight;
  return TdxPDFTransformationMatrix::Create(sx, 0, 0, sy, -FBBox.FLeft * sx, -FBBox.FBottom * sy);
}

// Empty when the pattern has no stream.
TBytes TdxPDFTilingPattern::GetStreamData() const {
  return FStream ? FStream->UncompressedData() : TBytes();
}

// Null publishes nothing and returns the current list, which may itself be null. Otherwise the
// caller's reference is moved away, so the caller must go on with the returned pointer.
TdxPDFCommandList* TdxPDFTilingPattern::SetCommands(RefPtr<TdxPDFCommandList> commands) {
  if (!commands) return Commands();
  return TdxPDFCommandList::PublishOnce(FCommands, std::move(commands));
}

// Commands() and Resources() hand out plain pointers without a reference, so a caller must not
// keep using them across this call unless it holds its own. The stream stays, so the cell can
// still be decoded, and a save made while no commands are published writes the stored bytes.
void TdxPDFTilingPattern::ReleaseContent() {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  if (TdxPDFCommandList* commands = FCommands.exchange(nullptr)) commands->Release();
  FResources = nullptr;
}

RefPtr<TdxPDFBase> TdxPDFTilingPattern::CreateWriterObject(TdxPDFWriterHelper& helper) {
  RefPtr<TdxPDFWriterDictionary> dictionary = helper.CreateDictionary();
  // The three skipped keys describe the stored encoding of the bytes, which need not fit newly
  // written content. The code that sets the content below deals with them.
  if (FDictionary)
    for (const auto& [key, value] : FDictionary->Entries())
      if (key != "Length" && key != "Filter" && key != "DecodeParms") dictionary->Add(key, value);
  // Loaded once, so the null test, the source check and the write all use the same list.
  TdxPDFCommandList* commands = Commands();
  // Unchanged commands are saved as they were read: filters and encoded bytes.
  if (commands && !commands->KeepsSourceData(helper.Context()))
    commands->WriteTo(helper, *dictionary, FResources.get());
  else
    TdxPDFWriterHelper::SetStreamAsRead(*dictionary, FStream.get());
  return dictionary;
}
