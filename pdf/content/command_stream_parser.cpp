#include "pdf/content/command_stream_parser.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "pdf/base/containers/custom_repository.h"
#include "pdf/base/filters/stream_filter_factory.h"
#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/content/command_factory.h"
#include "pdf/content/content_commands.h"
#include "pdf/content/content_limits.h"
#include "pdf/document/objects/document_limits.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/color_space.h"
#include "pdf/document/resources/command_list.h"
#include "pdf/document/resources/xobject.h"

namespace {

// rows x ceil(components x bits x width / 8) in 64 bits; -1 when a factor is
// missing, not positive or the product does not fit.
int64_t InlineImageLength(int64_t width, int64_t height, int64_t bitsPerComponent,
                          int64_t components) {
  if (width <= 0 || height <= 0 || bitsPerComponent <= 0 || components <= 0) return -1;
  if (!TdxPDFUtils::IsIntegerValid(width) || !TdxPDFUtils::IsIntegerValid(height) ||
      !TdxPDFUtils::IsIntegerValid(bitsPerComponent))
    return -1;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  if (bitsPerComponent > 64 || components > 64) return -1;
  int64_t bitsPerPixel = components * bitsPerComponent;
  if (width > (kMax - 7) / bitsPerPixel) return -1;
  int64_t rowLength = (width * bitsPerPixel + 7) / 8;
  if (rowLength > kMax / height) return -1;
  return rowLength * height;
}

}  // namespace

TdxPDFCommandStreamParser::TdxPDFCommandStreamParser(TdxPDFCustomRepository* repository)
    : TdxPDFStructureParser(repository), FOperands(MakeRef<TdxPDFCommandOperandStack>()) {}

TdxPDFCommandStreamParser::~TdxPDFCommandStreamParser() = default;

void TdxPDFCommandStreamParser::Parse(TdxPDFCustomRepository* repository, const TBytes& data,
                                      TdxPDFResources* resources, TdxPDFCommandList& commands) {
  if (data.empty()) return;
  RefPtr<TdxPDFCommandStreamParser> parser = MakeRef<TdxPDFCommandStreamParser>(repository);
  parser->ReadCommands(data, commands, resources);
}

void TdxPDFCommandStreamParser::Parse(TdxPDFCustomRepository* repository, TBytes head,
                                      TChunkReader more, TdxPDFResources* resources,
                                      TdxPDFCommandList& commands) {
  RefPtr<TdxPDFCommandStreamParser> parser = MakeRef<TdxPDFCommandStreamParser>(repository);
  parser->SetData(std::move(head));
  parser->FMore = std::move(more);
  parser->ReadAllCommands(commands, resources);
  parser->FMore = nullptr;
}

void TdxPDFCommandStreamParser::ReadCommands(const TBytes& data, TdxPDFCommandList& commands,
                                             TdxPDFResources* resources) {
  // Read where they are, not copied: the caller keeps them for the parse, and
  // nothing made from content refers to its bytes.
  SetData(nullptr, data.data(), static_cast<int64_t>(data.size()));
  ReadAllCommands(commands, resources);
}

void TdxPDFCommandStreamParser::ReadAllCommands(TdxPDFCommandList& commands,
                                                TdxPDFResources* resources) {
  FResources = resources;
  FNestingLevel = 0;
  FFlattenedMarkedContent = 0;
  FFlattenedCompatibility = 0;
  FCommandCount = 0;
  FCompatibilityLevel = 0;
  FUnknownOperators = 0;
  // A stream that cannot be read further keeps what was read before.
  try {
    ReadCommandList({}, commands);
  } catch (...) {
    FOperands->Clear();
    if (TdxPDFUtils::IsFatal(std::current_exception())) throw;
  }
}

bool TdxPDFCommandStreamParser::RefillWindow(bool force) {
  if (!FMore) return false;
  const int64_t window = std::max<int64_t>(TdxPDFContentLimits::ContentWindowSize, 2);
  if (!force && FDataLength - FCurrentPosition >= window / 2) return false;
  const uint8_t* rest = FData + FCurrentPosition;
  const size_t restSize = static_cast<size_t>(FDataLength - FCurrentPosition);
  // The window's own bytes, when nothing but this parser holds them, take the
  // rest to their front and the new bytes after it: one window in memory,
  // not two. The room for one more byte spares the reader a reallocation.
  if (!FWindow || DataOwner().get() != FWindow.get() || FWindow.use_count() > 2) {
    auto fresh = std::make_shared<TBytes>();
    fresh->reserve(static_cast<size_t>(window) + 1);
    fresh->assign(rest, rest + restSize);
    FWindow = std::move(fresh);
  } else {
    std::memmove(FWindow->data(), rest, restSize);
    FWindow->resize(restSize);
  }
  TBytes& data = *FWindow;
  bool more = false;
  while (static_cast<int64_t>(data.size()) < window &&
         FMore(data, static_cast<size_t>(window) - data.size()))
    more = true;
  // Read on from the start of the rest.
  SetData(std::shared_ptr<const void>(FWindow), data.data(), static_cast<int64_t>(data.size()));
  if (!more) FMore = nullptr;
  return more;
}

void TdxPDFCommandStreamParser::CountCommand() {
  // The rest of a stream beyond the limit is dropped, as after a syntax error.
  if (++FCommandCount > TdxPDFContentLimits::MaxCommandsPerStream) TdxPDFUtils::Abort();
}

void TdxPDFCommandStreamParser::CountUnknownOperator(std::string_view name) {
  if (FCompatibilityLevel > 0 || FFlattenedCompatibility > 0 || IsMarkedContentOperator(name))
    return;
  // The rest of a stream of junk is dropped, as after a syntax error.
  if (++FUnknownOperators > TdxPDFContentLimits::MaxUnknownOperators) TdxPDFUtils::Abort();
}

void TdxPDFCommandStreamParser::AddCommand(TdxPDFCommandList& list,
                                           TdxPDFCustomCommandPtr command) {
  if (!command) return;
  CountCommand();
  list.Add(std::move(command));
}

void TdxPDFCommandStreamParser::MakeRoomForOperand() {
  // No operator takes this many: the oldest ones can never be used.
  // Half go at once, so that a long run of numbers is not shifted per number.
  if (FOperands->Count() >= TdxPDFContentLimits::MaxOperandsPerOperator)
    FOperands->KeepNewest(TdxPDFContentLimits::MaxOperandsPerOperator / 2);
}

void TdxPDFCommandStreamParser::PushOperand(RefPtr<TdxPDFBase> operand) {
  MakeRoomForOperand();
  FOperands->Push(std::move(operand));
}

void TdxPDFCommandStreamParser::AppendCommand(TdxPDFCommandList& list, std::string_view name) {
  if (!name.empty() && name.size() <= 3) {
    uint32_t key = uint32_t(name.size()) << 24;
    for (size_t i = 0; i < name.size(); ++i) key |= uint32_t(uint8_t(name[i])) << (8 * i);
    TClassCacheEntry& entry = FClassCache[(key * 2654435761u) >> 26];
    if (entry.Key != key) {
      // Unregistered names take the registry's way to the catch-all, uncached.
      const TdxPDFCustomCommandClass* cls = TdxPDFCommandFactory::Instance().FindClass(name);
      if (!cls) {
        CountUnknownOperator(name);
        AddCommand(list, PDFCreateCommand(name, *FOperands, FResources));
        return;
      }
      entry = {key, cls};
    }
    CountCommand();
    entry.Class->Append(list, *FOperands, FResources);
    return;
  }
  if (!name.empty() && !TdxPDFCommandFactory::Instance().FindClass(name))
    CountUnknownOperator(name);
  AddCommand(list, PDFCreateCommand(name, *FOperands, FResources));
}

bool TdxPDFCommandStreamParser::IsOperatorDelimiter(uint8_t value) {
  switch (value) {
    case 0:
    case 9:
    case 10:
    case 12:
    case 13:
    case 32:
    case '%':
    case '(':
    case '/':
    case '<':
    case '>':
    case '[':
    case ']':
      return true;
    default:
      return false;
  }
}

bool TdxPDFCommandStreamParser::IsMarkedContentOperator(std::string_view name) {
  // The ends of the parser's groups and the marked-content points are
  // operators too, though no class is registered for them.
  return name == "EX" || name == "EMC" || name == "MP" || name == "DP";
}

TdxPDFBase* TdxPDFCommandStreamParser::Resolve(TdxPDFBase* object) {
  if (!object || object->ObjectType() != otIndirectReference) return object;
  return FRepository ? FRepository->GetObject(object->Number()) : nullptr;
}

void TdxPDFCommandStreamParser::ReadCommandList(std::string_view terminator,
                                                TdxPDFCommandList& list) {
  for (;;) {
    if (FMore) RefillWindow(false);
    if (!SkipSpacesAndComments()) {
      if (FMore && RefillWindow(true)) continue;
      return;
    }
    if (FCurrent == 'B' && ReadBCommand(list)) continue;
    // Numbers, operators and the arrays of TJ, nearly every token, are read without objects.
    if (ReadTopLevelNumber()) continue;
    if (FCurrent == '[' && ReadTopLevelValueArray()) continue;
    if (std::string_view name; ReadTopLevelOperator(name)) {
      if (EndsFlattenedGroup(name)) continue;
      if (name == terminator) return;
      AppendCommand(list, name);
      continue;
    }
    RefPtr<TdxPDFBase> object = ReadTopLevelObject();
    // A stray ")" or "]" gives nothing and is passed.
    if (!object) continue;
    if (object->ObjectType() == otCommandName) {
      const std::string& name = static_cast<TdxPDFCommandName*>(object.get())->Name();
      if (EndsFlattenedGroup(name)) continue;
      // At the top level the terminator is empty: a lone delimiter there ends the stream.
      if (name == terminator) return;
      AppendCommand(list, name);
      continue;
    }
    PushOperand(std::move(object));
  }
}

bool TdxPDFCommandStreamParser::IsParserCommandAhead() const {
  if (!HasCurrent() || FCurrent != 'B') return false;
  switch (PeekByte(1)) {
    case 'X':
    case 'I':
    case 'T':
      return true;
    case 'D':
    case 'M':
      return PeekByte(2) == 'C';
    default:
      return false;
  }
}

bool TdxPDFCommandStreamParser::ReadBCommand(TdxPDFCommandList& list) {
  int64_t start = FCurrentPosition;
  // "B" at the very end is the operator B.
  if (!HasByteAt(1)) return false;
  switch (PeekByte(1)) {
    case 'X':
      MoveForward();
      MoveForward();
      ReadGroup(list, MakeRef<TdxPDFCommandGroup>(), "EX");
      return true;
    case 'D':
    case 'M': {
      bool withProperties = PeekByte(1) == 'D';
      MoveForward();
      MoveForward();
      if (!HasCurrent() || FCurrent != 'C' || FOperands->Count() < 1) TdxPDFUtils::Abort();
      int count = FOperands->Count();
      TdxPDFCustomCommandPtr group =
          withProperties ? CreateMarkedContentWithProperties(FOperands->PopAsObject(), count)
                         : CreateMarkedContent(FOperands->PopAsString(), count);
      // Without a group the "C" and what follows read as an operator.
      if (!group) return false;
      MoveForward();
      ReadGroup(list, std::move(group), "EMC");
      return true;
    }
    case 'I':
      MoveForward();
      MoveForward();
      AddCommand(list, ReadInlineImage());
      return true;
    case 'T': {
      MoveForward();
      MoveForward();
      TdxPDFCommandOperandStack none;
      CountCommand();
      PDFCommandClassOf<TdxPDFBeginTextCommand>()->Append(list, none, FResources);
      return true;
    }
    default:
      SetCurrentPosition(start);
      return false;
  }
}

void TdxPDFCommandStreamParser::ReadGroup(TdxPDFCommandList& list, TdxPDFCustomCommandPtr group,
                                          std::string_view terminator) {
  // The recursion stays bounded: deeper groups are not opened, so their
  // commands stay in the current list and their ends are passed (printer
  // drivers leave a marked-content level open per strip of a page).
  if (FNestingLevel >= TdxPDFDocumentLimits::MaxContentGroupNesting) {
    ++(terminator == "EX" ? FFlattenedCompatibility : FFlattenedMarkedContent);
    return;
  }
  // In the list before its commands are read: a stream that fails inside the
  // group keeps what the group read.
  TdxPDFCommandList& commands = *group->GetCommandList();
  AddCommand(list, std::move(group));
  ++FNestingLevel;
  struct TLevel {
    int& Level;
    ~TLevel() { --Level; }
  } level{FNestingLevel};
  const bool compatibility = terminator == "EX";
  if (compatibility) ++FCompatibilityLevel;
  struct TCompatibility {
    int& Level;
    bool Open;
    ~TCompatibility() {
      if (Open) --Level;
    }
  } section{FCompatibilityLevel, compatibility};
  ReadCommandList(terminator, commands);
}

bool TdxPDFCommandStreamParser::EndsFlattenedGroup(std::string_view name) {
  int64_t* open = name == "EMC"  ? &FFlattenedMarkedContent
                  : name == "EX" ? &FFlattenedCompatibility
                                 : nullptr;
  if (!open || *open == 0) return false;
  --*open;
  return true;
}

TdxPDFCustomCommandPtr TdxPDFCommandStreamParser::CreateMarkedContent(const std::string& tag,
                                                                      int count) {
  if (count != 1) return nullptr;
  return MakeRef<TdxPDFMarkedContentCommand>(tag);
}

TdxPDFCustomCommandPtr TdxPDFCommandStreamParser::CreateMarkedContentWithProperties(
    RefPtr<TdxPDFBase> properties, int count) {
  if (count != 2 || !properties) return nullptr;
  RefPtr<TdxPDFBase> tag = FOperands->PopAsObject();
  if (!tag || tag->ObjectType() != otName) throw EInvalidCast();
  std::string tagName = static_cast<TdxPDFName*>(tag.get())->Value();
  if (auto* dictionary = PDFCast<TdxPDFDictionary>(properties.get()))
    return MakeRef<TdxPDFMarkedContentCommand>(tagName, dictionary);
  if (properties->ObjectType() == otName)
    return MakeRef<TdxPDFMarkedContentCommand>(tagName, FResources,
                                               static_cast<TdxPDFName*>(properties.get())->Value());
  return nullptr;
}

RefPtr<TdxPDFBase> TdxPDFCommandStreamParser::ReadNumericObject() {
  if (HasCurrent() && FCurrent == '-' && PeekByte(1) == '-' && !IsDigit(PeekByte(2)) &&
      !IsDecimalSeparator(PeekByte(2)))
    return nullptr;
  return ReadNumber();
}

bool TdxPDFCommandStreamParser::ReadTopLevelNumber() {
  uint8_t c = FCurrent;
  if (!IsDigit(c) && c != '+' && c != '-' && c != '.') return false;
  // The doubled minus that is an operator takes the general way.
  if (c == '-' && PeekByte(1) == '-' && !IsDigit(PeekByte(2)) && !IsDecimalSeparator(PeekByte(2)))
    return false;
  TNumberValue number;
  if (!ReadNumberValue(number)) return false;
  MakeRoomForOperand();
  if (number.IsReal)
    FOperands->PushReal(number.Real);
  else
    FOperands->PushInteger(number.Integer);
  return true;
}

bool TdxPDFCommandStreamParser::ReadTopLevelValueArray() {
  // An array met incomplete before, and comments read as objects, take the general way.
  if (!ShouldSkipComments() || IsIncompleteArrayAt(FCurrentPosition)) return false;
  const int64_t start = FCurrentPosition;
  TdxPDFValueArray& array = FValueArray;
  array.Clear();
  auto generalWay = [&] {
    SetCurrentPosition(start);
    return false;
  };
  if (!MoveForward()) return generalWay();
  for (;;) {
    if (!SkipSpacesAndComments()) return generalWay();
    uint8_t c = FCurrent;
    if (c == ']') {
      MoveForward();
      break;
    }
    TdxPDFValueArray::TElement element;
    // Content's strings are not decoded: its stream was.
    if (c == '(' || (c == '<' && PeekByte(1) != '<')) {
      element.IsString = true;
      element.Offset = array.Bytes.size();
      bool ended = c == '(' ? ReadLiteralStringBytes(array.Bytes)
                            : ReadHexadecimalStringBytes(array.Bytes, false);
      if (!ended) return generalWay();
      element.Length = array.Bytes.size() - element.Offset;
    } else if (IsDigit(c) || c == '+' || c == '-' || c == '.') {
      // As ReadNumericObject reads it; the doubled minus is an operator.
      if (c == '-' && PeekByte(1) == '-' && !IsDigit(PeekByte(2)) &&
          !IsDecimalSeparator(PeekByte(2)))
        return generalWay();
      TNumberValue number;
      if (!ReadNumberValue(number)) return generalWay();
      element.IsReal = number.IsReal;
      element.Integer = number.Integer;
      element.Real = number.Real;
    } else {
      return generalWay();
    }
    array.Elements.push_back(element);
  }
  MakeRoomForOperand();
  FOperands->PushValueArray(array);
  return true;
}

bool TdxPDFCommandStreamParser::ReadTopLevelOperator(std::string_view& name) {
  uint8_t c = FCurrent;
  // Letters and the quote operators; "true", "false" and "null" are values.
  bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (!letter && c != '\'' && c != '"') return false;
  if ((c == 't' || c == 'f' || c == 'n') && IsValueKeywordAhead()) return false;
  int64_t start = FCurrentPosition;
  while (HasCurrent() && !IsOperatorDelimiter(FCurrent)) MoveForward();
  name = std::string_view(reinterpret_cast<const char*>(FData + start),
                          static_cast<size_t>(FCurrentPosition - start));
  return true;
}

bool TdxPDFCommandStreamParser::IsValueKeywordAhead() {
  int64_t start = FCurrentPosition;
  bool keyword =
      ReadKeyword(FBooleanTrueToken) || ReadKeyword(FBooleanFalseToken) || ReadKeyword(FNullToken);
  SetCurrentPosition(start);
  return keyword;
}

RefPtr<TdxPDFBase> TdxPDFCommandStreamParser::ReadTopLevelObject() {
  FTopLevelStart = FCurrentPosition;
  return DoReadObject(false);
}

RefPtr<TdxPDFBase> TdxPDFCommandStreamParser::ReadOtherObject(bool isPanose) {
  bool topLevel = FCurrentPosition == FTopLevelStart;
  if (HasCurrent() && FCurrent == '<') {
    // Streams have no place in content: "<<" is always a dictionary.
    if (PeekByte(1) == '<') return ReadDictionaryBody();
    if (RefPtr<TdxPDFBase> text = ReadHexadecimalString(isPanose)) return text;
  }
  if (!topLevel && (!HasCurrent() || IsOperatorDelimiter(FCurrent))) return nullptr;
  return ReadCommandName();
}

RefPtr<TdxPDFBase> TdxPDFCommandStreamParser::ReadCommandName() {
  if (!HasCurrent()) return MakeRef<TdxPDFCommandName>(std::string());
  if (IsOperatorDelimiter(FCurrent)) {
    MoveForward();
    return MakeRef<TdxPDFCommandName>(std::string());
  }
  int64_t start = FCurrentPosition;
  while (HasCurrent() && !IsOperatorDelimiter(FCurrent)) MoveForward();
  return MakeRef<TdxPDFCommandName>(std::string(reinterpret_cast<const char*>(FData + start),
                                                static_cast<size_t>(FCurrentPosition - start)));
}

bool TdxPDFCommandStreamParser::ConfirmDataEnd() {
  // What follows must be the end of the data or an operator the registry
  // knows, possibly after its operands: content written again puts the
  // operands of the next operator (taken from before the image) there.
  constexpr int kMaxOperands = TdxPDFContentLimits::MaxInlineImageEndOperands;
  int64_t saved = FCurrentPosition;
  bool result = false;
  // Operands nested deeper than any operator's are no operator's either.
  struct TNestingBound {
    TdxPDFCommandStreamParser& Parser;
    const int Saved;
    ~TNestingBound() { Parser.SetNestingLimit(Saved); }
  } bound{*this, NestingLimit()};
  SetNestingLimit(
      std::min(NestingLimit(), NestingLevel() + TdxPDFContentLimits::MaxInlineImageEndNesting));
  // What cannot even be read is no operator: the image data goes on.
  if (!TdxPDFUtils::RunOptional([&] {
        for (int i = 0; i <= kMaxOperands; ++i) {
          if (!SkipSpacesAndComments() || IsParserCommandAhead()) {
            result = true;
            return;
          }
          RefPtr<TdxPDFBase> object = ReadTopLevelObject();
          // A stray delimiter or an unfinished array is no operator.
          if (!object) return;
          if (object->ObjectType() == otCommandName) {
            const std::string& name = static_cast<TdxPDFCommandName*>(object.get())->Name();
            result = TdxPDFCommandFactory::Instance().IsKnownCommand(name) ||
                     IsMarkedContentOperator(name);
            return;
          }
        }
      }))
    result = false;
  SetCurrentPosition(saved);
  return result;
}

TdxPDFCustomCommandPtr TdxPDFCommandStreamParser::ReadInlineImage() {
  RefPtr<TdxPDFDictionary> dictionary = NewDictionary();
  for (;;) {
    if (!SkipSpacesAndComments()) return nullptr;
    RefPtr<TdxPDFBase> object = ReadTopLevelObject();
    if (!object) TdxPDFUtils::Abort();
    if (object->ObjectType() == otCommandName) {
      if (static_cast<TdxPDFCommandName*>(object.get())->Name() == "ID")
        return CreateInlineImageCommand(dictionary.get());
      continue;
    }
    if (object->ObjectType() != otName) continue;
    std::string key = static_cast<TdxPDFName*>(object.get())->Value();
    if (!SkipSpacesAndComments()) TdxPDFUtils::Abort();
    if (RefPtr<TdxPDFBase> value = DoReadObject(false)) dictionary->Add(key, std::move(value));
  }
}

TdxPDFStreamFilters TdxPDFCommandStreamParser::GetInlineImageFilters(TdxPDFDictionary* dictionary) {
  TdxPDFStreamFilters filters;
  std::string_view filterKey = "Filter", parametersKey = "DecodeParms";
  if (dictionary->Contains("F")) {
    filterKey = "F";
    parametersKey = "DP";
  } else if (!dictionary->Contains("Filter")) {
    return filters;
  }
  TdxPDFBase* filter = Resolve(dictionary->GetValue(filterKey));
  TdxPDFBase* parameters = Resolve(dictionary->GetValue(parametersKey));
  if (!filter) return filters;
  if (filter->ObjectType() == otName || filter->ObjectType() == otString) {
    filters.Add(TdxPDFStreamFilterFactory::Create(static_cast<TdxPDFString*>(filter)->Value(),
                                                  PDFCast<TdxPDFDictionary>(parameters)));
    return filters;
  }
  auto* names = PDFCast<TdxPDFArray>(filter);
  if (!names) return filters;
  auto* parameterList = PDFCast<TdxPDFArray>(parameters);
  bool paired = parameterList && parameterList->Count() == names->Count();
  for (int i = 0; i < names->Count() && !filters.Refused(); ++i) {
    TdxPDFBase* name = Resolve(names->GetElement(i));
    if (!name || name->ObjectType() != otName) throw EInvalidCast();
    TdxPDFBase* own =
        paired ? PDFCast<TdxPDFDictionary>(Resolve(parameterList->GetElement(i))) : nullptr;
    filters.Add(TdxPDFStreamFilterFactory::Create(static_cast<TdxPDFName*>(name)->Value(), own));
  }
  return filters;
}

TdxPDFCustomCommandPtr TdxPDFCommandStreamParser::CreateInlineImageCommand(
    TdxPDFDictionary* dictionary) {
  int64_t width = dictionary->GetInteger("W", "Width");
  int64_t height = dictionary->GetInteger("H", "Height");
  TdxPDFStreamFilters filters = GetInlineImageFilters(dictionary);

  TdxPDFBase* colorSpaceObject = dictionary->GetValue("CS");
  if (!colorSpaceObject) colorSpaceObject = dictionary->GetValue("ColorSpace");
  std::string colorSpaceName;
  if (colorSpaceObject && colorSpaceObject->ObjectType() == otName)
    colorSpaceName = static_cast<TdxPDFName*>(colorSpaceObject)->Value();
  RefPtr<TdxPDFCustomColorSpace> colorSpace = TdxPDFRepositoryObjects::CreateColorSpace(
      dynamic_cast<TdxPDFDocumentRepository*>(FRepository), colorSpaceObject, FResources, nullptr);

  bool imageMask = dictionary->Contains("ImageMask") ? dictionary->GetBoolean("ImageMask")
                                                     : dictionary->GetBoolean("IM");
  int64_t bitsPerComponent;
  if (imageMask) {
    if ((dictionary->Contains("BPC") || dictionary->Contains("BitsPerComponent")) &&
        dictionary->GetInteger("BPC", "BitsPerComponent") != 1)
      TdxPDFUtils::Abort();
    bitsPerComponent = 1;
  } else {
    bitsPerComponent = dictionary->GetInteger("BPC", "BitsPerComponent");
  }
  int64_t expectedLength = -1;
  if (filters.Count() == 0)
    expectedLength = InlineImageLength(width, height, bitsPerComponent,
                                       colorSpace ? colorSpace->ComponentCount() : 1);
  bool searched = false;
  TBytes data = ReadInlineImageData(filters, expectedLength, searched);
  RefPtr<TdxPDFDocumentImage> image = TdxPDFDocumentImage::CreateInlineImage(
      std::move(data), imageMask, std::move(filters), colorSpace.get(), dictionary,
      bitsPerComponent, width, height);
  return MakeRef<TdxPDFPaintImageCommand>(image.get(), colorSpaceName, searched);
}

TBytes TdxPDFCommandStreamParser::ReadInlineImageData(const TdxPDFStreamFilters& filters,
                                                      int64_t expectedLength, bool& searched) {
  searched = false;
  // One white-space byte separates "ID" from the data.
  if (IsCurrentWhiteSpace()) MoveForward();
  int64_t start = FCurrentPosition;
  TBytes data;
  if (expectedLength > 0 && expectedLength <= FDataLength - start) {
    int64_t end = start + expectedLength;
    int64_t after = end;
    while (after < FDataLength && IsWhiteSpace(FData[after])) ++after;
    bool endsThere = after + 1 < FDataLength && FData[after] == 'E' && FData[after + 1] == 'I' &&
                     (after + 2 == FDataLength || IsWhiteSpace(FData[after + 2]) ||
                      IsOperatorDelimiter(FData[after + 2]));
    if (endsThere) {
      data.assign(FData + start, FData + end);
      SetCurrentPosition(after + 2);
      return data;
    }
    // The length does not end at "EI": the data is searched as for filtered images.
  }
  // A negative length, one past the data or one that misses "EI": search for
  // "EI", which never reads beyond the data.
  TdxPDFTokenDescription* endOfData = filters.Count() > 0 ? filters[0]->EODToken() : nullptr;
  ReadDataUntilToken(FEndImageToken, false, data, 0, endOfData);
  // Data that ends at the filter's end-of-data marker has a certain extent.
  const TBytes* marker = endOfData ? &endOfData->Sequence() : nullptr;
  searched = !marker || data.size() < marker->size() ||
             !std::equal(marker->begin(), marker->end(),
                         data.end() - static_cast<std::ptrdiff_t>(marker->size()));
  return data;
}
