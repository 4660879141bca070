// Dictionaries, strings, files and the font programs' operators.
#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/postscript/postscript_limits.h"
#include "pdf/postscript/postscript_operator_support.h"
#include "pdf/postscript/postscript_standard_encoding.h"

using namespace postscript;

namespace {

// The size operand of string, array and dict: negative gives 0, past the cap ends the run.
int64_t PopSize(TdxPDFPostScriptInterpreter& interpreter) {
  // An operand that is no number, or that ToInteger rejects, counts as 0, so string and array
  // still push an (empty) object and the operators after them find their operand.
  RefPtr<TdxPDFReferencedObject> operand = interpreter.Stack().Pop();
  int64_t size = 0;
  if (!PostScriptIsNumber(operand.get()) || !ToInteger(PostScriptNumericValue(operand.get()), size))
    return 0;
  // The cap is tested before the caller allocates anything, so a huge size costs no memory. A size
  // of -3 passes this test and becomes 0 below.
  if (size > TdxPDFPostScriptLimits::PostScriptMaxObjectSize) TdxPDFUtils::Abort();
  return size < 0 ? 0 : size;
}

}  // namespace

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptStringOperator, "string") {
  // Only the length matters (readstring fills it); the bytes are zeros.
  interpreter.Stack().Push(MakeRef<TdxPDFString>(std::string(PopSize(interpreter), '\0')));
}

// Fills the array up to its full size at once, because put only replaces elements below Count()
// and never extends the array: after "3 array" the indexes 0, 1 and 2 can be stored to.
QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptArrayOperator, "array") {
  int64_t size = PopSize(interpreter);
  auto array = MakeRef<TdxPDFArray>();
  for (int64_t i = 0; i < size; ++i) array->Add(MakeRef<TdxPDFInteger>(0));
  interpreter.Stack().Push(array);
}

// Does not go through PopSize: here an operand that is no number is dropped and nothing is pushed,
// where string and array would push an empty object.
QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptDictOperator, "dict") {
  RefPtr<TdxPDFReferencedObject> operand = interpreter.Stack().Pop();
  int64_t capacity;
  if (!PostScriptIsNumber(operand.get()) ||
      !ToInteger(PostScriptNumericValue(operand.get()), capacity))
    return;
  if (capacity > TdxPDFPostScriptLimits::PostScriptMaxObjectSize) TdxPDFUtils::Abort();
  interpreter.Stack().Push(MakeRef<TdxPDFPostScriptDictionary>(static_cast<int>(capacity)));
}

// The operand is popped whatever its type, but only a dictionary is opened. Any other operand
// leaves the dictionary stack as it was, and a later end then closes the dictionary below.
QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptBeginOperator, "begin") {
  RefPtr<TdxPDFReferencedObject> operand = interpreter.Stack().Pop();
  if (dynamic_cast<TdxPDFPostScriptDictionary*>(operand.get()))
    interpreter.DictionaryStack().Push(operand);
}

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptEndOperator, "end") {
  interpreter.DictionaryStack().Pop();
}

// Stores into the innermost open dictionary. The value lies above the key on the stack, so it is
// popped first.
QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptDefOperator, "def") {
  auto* dictionary =
      dynamic_cast<TdxPDFPostScriptDictionary*>(interpreter.DictionaryStack().Peek());
  // Returns before the pops: with no open dictionary, key and value both stay on the operand
  // stack.
  if (interpreter.DictionaryStack().Count() == 0) return;
  RefPtr<TdxPDFReferencedObject> value = interpreter.Stack().Pop();
  RefPtr<TdxPDFReferencedObject> key = interpreter.Stack().Pop();
  // From here on both operands are gone. A key that is not a name, or a top entry that is not a
  // dictionary, drops the pair without ending the run.
  if (dictionary && dynamic_cast<TdxPDFName*>(key.get())) dictionary->Add(key.get(), value.get());
}

// Gives a program the means to store a dictionary in itself ("/Self currentdict def"), one of the
// cycles that the container tracker has to break.
QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptCurrentDictionaryOperator, "currentdict") {
  interpreter.Stack().Push(interpreter.DictionaryStack().Peek());
}

// The parser pushed here is the one the interpreter is reading its program from, so both share one
// read position: bytes that readstring takes through it are not read again as program text.
QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptCurrentFileOperator, "currentfile") {
  if (interpreter.Parser()) interpreter.Stack().Push(interpreter.Parser());
}

// A null operand is let through, but an operand that is no file parser ends the run. Which file
// was named does not matter, as CloseFile takes no argument.
QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptCloseFileOperator, "closefile") {
  RefPtr<TdxPDFReferencedObject> operand = interpreter.Stack().Pop();
  if (operand && !dynamic_cast<TdxPDFPostScriptFileParser*>(operand.get())) TdxPDFUtils::Abort();
  interpreter.CloseFile();
}

// The target string gives only its length and stays unchanged; the bytes read go into a new
// string, pushed below a boolean that tells whether the length was reached. With "5 string" and 3
// bytes left, a 3-byte string and false are pushed.
QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptReadStringOperator, "readstring") {
  RefPtr<TdxPDFReferencedObject> target = interpreter.Stack().Pop();
  RefPtr<TdxPDFReferencedObject> file = interpreter.Stack().Pop();
  auto* parser = dynamic_cast<TdxPDFPostScriptFileParser*>(file.get());
  auto* text = dynamic_cast<TdxPDFString*>(target.get());
  // With a wrong operand both are already popped and neither string nor boolean is pushed.
  if (!parser || !text) return;
  int64_t requested = static_cast<int64_t>(text->Value().size());
  // Raw bytes: charstrings are binary and must not be decoded as text.
  std::string bytes = parser->ReadString(requested);
  // Compared before the next line moves the bytes away, after which their size can no longer be
  // relied on.
  bool complete = static_cast<int64_t>(bytes.size()) == requested;
  interpreter.Stack().Push(MakeRef<TdxPDFString>(std::move(bytes)));
  PushBoolean(interpreter, complete);
}

// Access rights are not kept. This operator and the two after it do nothing, and so leave their
// operand on the stack for the operator that follows, as in "readonly def".
QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptReadonlyOperator, "readonly") {
  (void)interpreter;
}
QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptExecuteOnlyOperator, "executeonly") {
  (void)interpreter;
}
QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptNoAccessOperator, "noaccess") {
  (void)interpreter;
}
// The font reader decrypts the eexec portion itself.
QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptEexecOperator, "eexec") {
  (void)interpreter;
}

// Looks up string keys only, in a dictionary or a font program. A key that is missing from the
// dictionary pushes nothing, so a program has to ask known first if it relies on a result.
QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptGetOperator, "get") {
  RefPtr<TdxPDFReferencedObject> key = interpreter.Stack().Pop();
  auto* text = dynamic_cast<TdxPDFString*>(key.get());
  if (!text) return;
  // This reference must last until the push: the value found is a bare pointer that the container
  // may be the only one to own.
  RefPtr<TdxPDFReferencedObject> container = interpreter.Stack().Pop();
  if (auto* dictionary = dynamic_cast<TdxPDFPostScriptDictionary*>(container.get())) {
    TdxPDFReferencedObject* value;
    if (dictionary->TryGetValue(text->Value(), value)) interpreter.Stack().Push(value);
  } else if (auto* font = dynamic_cast<TdxPDFPostScriptFontProgram*>(container.get())) {
    // The key is not looked at here: a font program answers each string key with its CharStrings.
    interpreter.Stack().Push(font->CharStrings());
  }
}

// Takes value, key and container in reverse order of their pushing. Arrays need an integer key in
// range, dictionaries get the key as it is, and for other containers the three operands are just
// dropped.
QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptPutOperator, "put") {
  RefPtr<TdxPDFReferencedObject> value = interpreter.Stack().Pop();
  RefPtr<TdxPDFReferencedObject> key = interpreter.Stack().Pop();
  RefPtr<TdxPDFReferencedObject> container = interpreter.Stack().Pop();
  if (auto* array = dynamic_cast<TdxPDFArray*>(container.get())) {
    auto* index = dynamic_cast<TdxPDFInteger*>(key.get());
    if (!index) return;
    TdxPDFBase* element = PostScriptRequirePDFObject(value.get());
    // An index out of range ends the run, whereas a key of the wrong type is passed over above.
    // With 4 elements, 0 to 3 are accepted and 4 aborts. The test uses the full value, before the
    // cast to int could cut it.
    if (index->Value() < 0 || index->Value() >= array->Count()) TdxPDFUtils::Abort();
    array->SetElement(static_cast<int>(index->Value()), RefPtr<TdxPDFBase>(element));
  } else if (auto* dictionary = dynamic_cast<TdxPDFPostScriptDictionary*>(container.get())) {
    dictionary->Add(key.get(), value.get());
  }
}

// Pushes a boolean only for a dictionary; with any other container the operands are consumed and
// no answer follows.
QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptKnownOperator, "known") {
  RefPtr<TdxPDFReferencedObject> key = interpreter.Stack().Pop();
  RefPtr<TdxPDFReferencedObject> container = interpreter.Stack().Pop();
  if (auto* dictionary = dynamic_cast<TdxPDFPostScriptDictionary*>(container.get()))
    PushBoolean(interpreter, dictionary->Contains(key.get()));
}

// Wraps the dictionary in a font program and files it in FontDirectory, where findfont and the
// font runner look for it. Unlike the lookups, it ends the run on wrong operands.
QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptDefineFontOperator, "definefont") {
  RefPtr<TdxPDFReferencedObject> value = interpreter.Stack().Pop();
  RefPtr<TdxPDFReferencedObject> key = interpreter.Stack().Pop();
  auto* dictionary = dynamic_cast<TdxPDFPostScriptDictionary*>(value.get());
  auto* name = dynamic_cast<TdxPDFString*>(key.get());
  if (!dictionary || !name) TdxPDFUtils::Abort();
  RefPtr<TdxPDFReferencedObject> program = interpreter.CreateFontProgram(dictionary);
  interpreter.FontDirectory()->Add(name->Value(), program.get());
  // The program is pushed, not the dictionary that was popped, so operators that follow work on
  // the wrapper; get has a branch of its own for it.
  interpreter.Stack().Push(program);
}

// An unknown font or a key that is not a string pushes nothing, and no substitute font is looked
// for.
QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptFindFontOperator, "findfont") {
  RefPtr<TdxPDFReferencedObject> key = interpreter.Stack().Pop();
  auto* name = dynamic_cast<TdxPDFString*>(key.get());
  TdxPDFReferencedObject* font;
  if (name && interpreter.FontDirectory()->TryGetValue(name->Value(), font))
    interpreter.Stack().Push(font);
}

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptFontDirectoryOperator, "FontDirectory") {
  interpreter.Stack().Push(interpreter.FontDirectory());
}

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptSystemDictOperator, "systemdict") {
  interpreter.Stack().Push(interpreter.SystemDictionary());
}

QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptUserDictOperator, "userdict") {
  interpreter.Stack().Push(interpreter.UserDictionary());
}

// Builds a new array on each call, so a program that changes entries with put alters its own copy
// and not the encoding of a later call.
QV_POSTSCRIPT_OPERATOR(TdxPDFPostScriptStandardEncodingOperator, "StandardEncoding") {
  auto array = MakeRef<TdxPDFArray>();
  for (std::string_view name : PostScriptStandardEncoding())
    array->Add(MakeRef<TdxPDFString>(std::string(name)));
  interpreter.Stack().Push(array);
}

// RD, ND and NP with their alternative spellings: each runs the procedure
// that the font program defined under one of its tokens.
class TdxPDFPostScriptType1FontCustomOperator : public TdxPDFPostScriptOperator {
 public:
  // Tries the first token in all dictionaries before it turns to the second, so an outer
  // definition of the first token wins over an inner one of the second. When neither is defined
  // the operator does nothing.
  void Execute(TdxPDFPostScriptInterpreter& interpreter) const override {
    TdxPDFPostScriptStack& dictionaries = interpreter.DictionaryStack();
    for (std::string_view token : Tokens()) {
      TdxPDFReferencedObject* value = nullptr;
      bool found = false;
      // Searches from the innermost open dictionary outwards, as a definition made last in a
      // nested dictionary hides those below it. Entries that are not dictionaries are skipped.
      for (int i = dictionaries.Count() - 1; i >= 0 && !found; --i)
        if (auto* dictionary =
                dynamic_cast<TdxPDFPostScriptDictionary*>(dictionaries.PeekAtIndex(i)))
          found = dictionary->TryGetValue(token, value);
      // The user dictionary need not be on the dictionary stack, so it is asked separately and
      // last.
      if (!found) found = interpreter.UserDictionary()->TryGetValue(token, value);
      if (!found) continue;
      auto* procedure = dynamic_cast<TdxPDFArray*>(value);
      // A token that is defined as something other than a procedure ends the run; the second token
      // is not tried then.
      if (!procedure) TdxPDFUtils::Abort();
      // The temporary reference lasts until Execute returns. It keeps the procedure alive if its
      // own code redefines the token and so drops the dictionary's reference.
      interpreter.Execute(RefPtr<TdxPDFArray>(procedure).get());
      return;
    }
  }

 protected:
  // The names to look up in order of preference, which need not begin with the operator's own
  // name.
  virtual std::array<std::string_view, 2> Tokens() const = 0;
};

// OperatorName is the word the program writes, Token1 and Token2 are the definitions looked for.
// Both spellings of a pair must pass the same tokens, so that either word finds whichever one the
// font defined.
#define QV_POSTSCRIPT_TYPE1_TOKEN_OPERATOR(ClassName, OperatorName, Token1, Token2)      \
  class ClassName : public TdxPDFPostScriptType1FontCustomOperator {                     \
   public:                                                                               \
    static constexpr const char* Name = OperatorName;                                    \
    std::string GetName() const override { return Name; }                                \
                                                                                         \
   protected:                                                                            \
    std::array<std::string_view, 2> Tokens() const override { return {Token1, Token2}; } \
  };

// A font that defines only "-|" can still be called with "RD": the lookup of "RD" fails in each
// dictionary, then "-|" is found and run.
QV_POSTSCRIPT_TYPE1_TOKEN_OPERATOR(TdxPDFPostScriptType1FontRDOperator, "RD", "RD", "-|")
QV_POSTSCRIPT_TYPE1_TOKEN_OPERATOR(TdxPDFPostScriptType1FontRDAlternativeOperator, "-|", "RD", "-|")
QV_POSTSCRIPT_TYPE1_TOKEN_OPERATOR(TdxPDFPostScriptType1FontNDOperator, "ND", "ND", "|-")
QV_POSTSCRIPT_TYPE1_TOKEN_OPERATOR(TdxPDFPostScriptType1FontNDAlternativeOperator, "|-", "ND", "|-")
QV_POSTSCRIPT_TYPE1_TOKEN_OPERATOR(TdxPDFPostScriptType1FontNPOperator, "NP", "NP", "|")
QV_POSTSCRIPT_TYPE1_TOKEN_OPERATOR(TdxPDFPostScriptType1FontNPAlternativeOperator, "|", "NP", "|")

void RegisterPostScriptDictionaryOperators(TdxPDFPostScriptOperatorFactory& factory) {
  // The file parser asks the factory for each bare word and makes a dictionary-element operator of
  // a word the factory does not know. An operator class added above therefore needs a line here to
  // take effect.
  Register<TdxPDFPostScriptStringOperator>(factory);
  Register<TdxPDFPostScriptArrayOperator>(factory);
  Register<TdxPDFPostScriptBeginOperator>(factory);
  Register<TdxPDFPostScriptCloseFileOperator>(factory);
  Register<TdxPDFPostScriptCurrentDictionaryOperator>(factory);
  Register<TdxPDFPostScriptCurrentFileOperator>(factory);
  Register<TdxPDFPostScriptDefineFontOperator>(factory);
  Register<TdxPDFPostScriptDictOperator>(factory);
  Register<TdxPDFPostScriptDefOperator>(factory);
  Register<TdxPDFPostScriptReadonlyOperator>(factory);
  Register<TdxPDFPostScriptPutOperator>(factory);
  Register<TdxPDFPostScriptEndOperator>(factory);
  Register<TdxPDFPostScriptEexecOperator>(factory);
  Register<TdxPDFPostScriptReadStringOperator>(factory);
  Register<TdxPDFPostScriptExecuteOnlyOperator>(factory);
  Register<TdxPDFPostScriptNoAccessOperator>(factory);
  Register<TdxPDFPostScriptType1FontRDOperator>(factory);
  Register<TdxPDFPostScriptType1FontRDAlternativeOperator>(factory);
  Register<TdxPDFPostScriptType1FontNDOperator>(factory);
  Register<TdxPDFPostScriptType1FontNDAlternativeOperator>(factory);
  Register<TdxPDFPostScriptType1FontNPOperator>(factory);
  Register<TdxPDFPostScriptType1FontNPAlternativeOperator>(factory);
  Register<TdxPDFPostScriptGetOperator>(factory);
  Register<TdxPDFPostScriptKnownOperator>(factory);
  Register<TdxPDFPostScriptFindFontOperator>(factory);
  Register<TdxPDFPostScriptFontDirectoryOperator>(factory);
  Register<TdxPDFPostScriptSystemDictOperator>(factory);
  Register<TdxPDFPostScriptUserDictOperator>(factory);
  Register<TdxPDFPostScriptStandardEncodingOperator>(factory);
}
