#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "pdf/base/containers/command_operand_stack.h"
#include "pdf/base/filters/custom_stream_filter.h"
#include "pdf/base/objects/token_description.h"
#include "pdf/base/parser/structure_parser.h"
#include "pdf/document/resources/custom_command.h"
#include "platform/bytes.h"

class TdxPDFCommandList;
struct TdxPDFCustomCommandClass;
class TdxPDFCustomRepository;
class TdxPDFDictionary;
class TdxPDFResources;

// Turns the decoded bytes of a content stream into commands: operands are
// gathered on a stack, each operator makes a command that takes the operands
// it needs, and the parser itself reads inline images (BI ... ID ... EI),
// compatibility sections (BX ... EX) and marked content (BMC/BDC ... EMC).
// A stream that fails keeps the commands read before the failure.
class TdxPDFCommandStreamParser : public TdxPDFStructureParser {
 public:
  explicit TdxPDFCommandStreamParser(TdxPDFCustomRepository* repository);
  ~TdxPDFCommandStreamParser() override;

  // Appends the commands of the data; nothing for empty data.
  static void Parse(TdxPDFCustomRepository* repository, const TBytes& data,
                    TdxPDFResources* resources, TdxPDFCommandList& commands);
  // Appends the next bytes of content, at most size of them; false, having
  // appended nothing, at the end.
  using TChunkReader = std::function<bool(TBytes& data, size_t size)>;
  // Appends the commands of content too large to hold: the first bytes given,
  // the rest read as the parse goes through a window refilled between
  // commands (TdxPDFContentLimits::ContentWindowSize).
  static void Parse(TdxPDFCustomRepository* repository, TBytes head, TChunkReader more,
                    TdxPDFResources* resources, TdxPDFCommandList& commands);
  // Any error ends the reading silently (the commands read so far stay),
  // except out of memory and cancellation, which pass. The data must stay
  // for the parse.
  void ReadCommands(const TBytes& data, TdxPDFCommandList& commands, TdxPDFResources* resources);
  // The operator's command, made of the operands and appended to the list.
  void AppendCommand(TdxPDFCommandList& list, std::string_view name);

 protected:
  // At "<" a dictionary or a hexadecimal string, else an operator name. Inside
  // an array or dictionary a lone delimiter is nothing, as in any other object.
  RefPtr<TdxPDFBase> ReadOtherObject(bool isPanose) override;
  // Plain numbers: content has no indirect references, and "1 2 R" there is
  // two operands of an operator R.
  // A doubled minus that no digit follows is an operator name wherever it
  // stands (the lexer would read it as 0 unless the data ends there).
  RefPtr<TdxPDFBase> ReadNumericObject() override;
  // Whether "EI" followed by white space ends inline image data: what comes
  // next must be the end of the data or an operator.
  bool ConfirmDataEnd() override;

 private:
  void ReadCommandList(std::string_view terminator, TdxPDFCommandList& list);
  void ReadAllCommands(TdxPDFCommandList& commands, TdxPDFResources* resources);
  // Between commands: the window moved to the position and filled up with
  // what the reader gives, once less than half of it lies ahead (or none
  // when forced); false when nothing more came.
  bool RefillWindow(bool force);
  // Counts a command against the stream's limit.
  void CountCommand();
  // Counts an operator no class reads against the stream's limit; those of
  // compatibility sections and the marked-content operators are not counted.
  void CountUnknownOperator(std::string_view name);
  // Adds a command (none for null), counting it.
  void AddCommand(TdxPDFCommandList& list, TdxPDFCustomCommandPtr command);
  void MakeRoomForOperand();
  void PushOperand(RefPtr<TdxPDFBase> operand);
  // At "B": a group, an inline image or "BT" read into the list; false (back
  // at "B") for other operators.
  bool ReadBCommand(TdxPDFCommandList& list);
  void ReadGroup(TdxPDFCommandList& list, TdxPDFCustomCommandPtr group,
                 std::string_view terminator);
  // Whether the operator ends a group the nesting limit left unopened (and
  // passes it).
  bool EndsFlattenedGroup(std::string_view name);
  TdxPDFCustomCommandPtr CreateMarkedContent(const std::string& tag, int count);
  TdxPDFCustomCommandPtr CreateMarkedContentWithProperties(RefPtr<TdxPDFBase> properties,
                                                           int count);
  RefPtr<TdxPDFBase> ReadCommandName();
  TdxPDFCustomCommandPtr ReadInlineImage();
  TdxPDFCustomCommandPtr CreateInlineImageCommand(TdxPDFDictionary* dictionary);
  TdxPDFStreamFilters GetInlineImageFilters(TdxPDFDictionary* dictionary);
  // Searched is set when the data ended at an "EI" found by searching.
  TBytes ReadInlineImageData(const TdxPDFStreamFilters& filters, int64_t expectedLength,
                             bool& searched);
  // Whether the bytes at the position start a group, an inline image or "BT".
  bool IsParserCommandAhead() const;
  TdxPDFBase* Resolve(TdxPDFBase* object);
  RefPtr<TdxPDFBase> ReadTopLevelObject();
  // A number at the top level onto the operands, as a value; false, having
  // read nothing, for anything else.
  bool ReadTopLevelNumber();
  // An array of numbers and strings alone at the top level onto the
  // operands, as values (what TJ takes); false, having read nothing, for any
  // other array, where the general reading decides.
  bool ReadTopLevelValueArray();
  // An operator word at the top level, its name in the data; false, having
  // read nothing, where the general reading decides.
  bool ReadTopLevelOperator(std::string_view& name);
  // "true", "false" or "null" at the position, which stays.
  bool IsValueKeywordAhead();

  static bool IsOperatorDelimiter(uint8_t value);
  static bool IsMarkedContentOperator(std::string_view name);

  // The classes of the short operators met so far in this parse, by their
  // packed names: the registry is searched (under its lock, which every
  // rendering thread shares) once per distinct operator, not per command.
  struct TClassCacheEntry {
    uint32_t Key = 0;
    const TdxPDFCustomCommandClass* Class = nullptr;
  };
  std::array<TClassCacheEntry, 64> FClassCache{};

  RefPtr<TdxPDFCommandOperandStack> FOperands;
  // The array being read by ReadTopLevelValueArray, its room kept.
  TdxPDFValueArray FValueArray;
  // The rest of content read through a window; empty once it has ended.
  TChunkReader FMore;
  // The window's bytes, refilled in place.
  std::shared_ptr<TBytes> FWindow;
  TdxPDFResources* FResources = nullptr;
  int FNestingLevel = 0;
  // Groups beyond the nesting limit whose ends are still to come.
  int64_t FFlattenedMarkedContent = 0;
  int64_t FFlattenedCompatibility = 0;
  // Commands made from the stream so far, nested ones included.
  int64_t FCommandCount = 0;
  // Compatibility sections open around the position, and the operators
  // without a class met outside them.
  int FCompatibilityLevel = 0;
  int64_t FUnknownOperators = 0;
  // Where the object being read at the top level (an operand or an operator,
  // not an element of an array or dictionary) begins.
  int64_t FTopLevelStart = -1;
  TdxPDFTokenDescription FEndImageToken{"EI"};
};
