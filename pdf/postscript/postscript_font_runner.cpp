/*
 * Gets a font dictionary out of a Type 1 program by running its two portions on one interpreter,
 * so that the second finds the stacks and dictionaries the first left behind. The result is then
 * chosen from the font directory or from the operand stack. Before it is handed out, a depth-first
 * walk over its containers makes sure that it does not contain itself.
 */
#include "pdf/postscript/postscript_font_runner.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/utils/pdf_utils.h"

namespace {

// The arrays, dictionaries and font programs directly inside a container
// (a font program holds its font dictionary).
std::vector<TdxPDFReferencedObject*> Children(TdxPDFReferencedObject* container) {
  std::vector<TdxPDFReferencedObject*> children;
  // Only these types can hold others and so form a cycle. The casts also drop null children.
  auto add = [&](TdxPDFReferencedObject* child) {
    if (dynamic_cast<TdxPDFArray*>(child) || dynamic_cast<TdxPDFPostScriptDictionary*>(child) ||
        dynamic_cast<TdxPDFPostScriptFontProgram*>(child))
      children.push_back(child);
  };
  if (auto* array = dynamic_cast<TdxPDFArray*>(container))
    for (const auto& element : array->ElementList()) add(element.get());
  if (auto* dictionary = dynamic_cast<TdxPDFPostScriptDictionary*>(container))
    for (int i = 0; i < dictionary->Count(); ++i) add(dictionary->GetItem(i)->Value());
  if (auto* program = dynamic_cast<TdxPDFPostScriptFontProgram*>(container))
    add(program->FontDictionary());
  return children;
}

// A font dictionary that holds itself (directly or deeper) is no font; handed
// out, the cycle would keep it alive for ever.
bool IsAcyclic(TdxPDFReferencedObject* root) {
  // An open node is on the current path, a done node has been walked completely. Meeting a done
  // node again is mere sharing (one array under two keys); meeting an open one closes a cycle. The
  // explicit path replaces recursion, so deep nesting cannot exhaust the call stack.
  enum TState { sOpen, sDone };
  std::unordered_map<TdxPDFReferencedObject*, TState> states;
  std::vector<std::pair<TdxPDFReferencedObject*, std::vector<TdxPDFReferencedObject*>>> path;
  states[root] = sOpen;
  path.emplace_back(root, Children(root));
  while (!path.empty()) {
    auto& [node, pending] = path.back();
    if (pending.empty()) {
      states[node] = sDone;
      path.pop_back();
      continue;
    }
    TdxPDFReferencedObject* child = pending.back();
    pending.pop_back();
    auto it = states.find(child);
    if (it != states.end()) {
      if (it->second == sOpen) return false;
      continue;
    }
    states[child] = sOpen;
    // May move the path's elements, which leaves node and pending dangling; they must not be used
    // after this.
    path.emplace_back(child, Children(child));
  }
  return true;
}

}  // namespace

RefPtr<TdxPDFPostScriptDictionary> TdxPDFPostScriptFontRunner::Run(const TBytes& clearText,
                                                                   const TBytes& decryptedPortion) {
  // The returned reference is taken before the interpreter is destroyed, and its tracker leaves
  // containers held from outside whole.
  TdxPDFPostScriptInterpreter interpreter;
  return Run(interpreter, clearText, decryptedPortion);
}

RefPtr<TdxPDFPostScriptDictionary> TdxPDFPostScriptFontRunner::Run(
    TdxPDFPostScriptInterpreter& interpreter, const TBytes& clearText,
    const TBytes& decryptedPortion) {
  {
    RefPtr<TdxPDFPostScriptFileParser> parser = MakeRef<TdxPDFPostScriptFileParser>();
    TdxPDFPostScriptObjectList objects = parser->Read(clearText, 0);
    interpreter.Execute(objects);
  }
  // Holds its own reference, as the decrypted portion may pop the dictionary from the stack.
  RefPtr<TdxPDFPostScriptDictionary> clearTextFont(
      dynamic_cast<TdxPDFPostScriptDictionary*>(interpreter.Stack().Peek()));
  if (clearTextFont && !decryptedPortion.empty()) interpreter.Execute(decryptedPortion);
  RefPtr<TdxPDFPostScriptDictionary> font = clearTextFont;
  TdxPDFPostScriptDictionary* directory = interpreter.FontDirectory();
  // A font stored by definefont takes precedence over the one from the stack; programs without a
  // dictionary are passed over.
  for (int i = 0; i < directory->Count(); ++i)
    if (auto* program = dynamic_cast<TdxPDFPostScriptFontProgram*>(directory->GetItem(i)->Value()))
      if (program->FontDictionary()) {
        font = program->FontDictionary();
        break;
      }
  if (font && !IsAcyclic(font.get())) TdxPDFUtils::Abort();
  return font;
}
