/*
 * Executes a font's clear text and then its decrypted portion on one interpreter, so the second
 * part sees what the first defined. The result is the dictionary of a font program registered in
 * the font directory, or failing that the one the clear text left on the stack.
 */
#include "pdf/content/postscript/postscript_font_runner.h"

RefPtr<TdxPDFPostScriptDictionary> TdxPDFPostScriptFontRunner::Run(const TBytes& clearText,
                                                                   const TBytes& decryptedPortion) {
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
  // Taken before the decrypted portion runs, since that may change the stack. If the top is no
  // dictionary, this is null and the second part is not executed.
  RefPtr<TdxPDFPostScriptDictionary> clearTextFont(
      dynamic_cast<TdxPDFPostScriptDictionary*>(interpreter.Stack().Peek()));
  if (clearTextFont && !decryptedPortion.empty()) interpreter.Execute(decryptedPortion);
  TdxPDFPostScriptDictionary* directory = interpreter.FontDirectory();
  // The first font program that has a dictionary wins.
  for (int i = 0; i < directory->Count(); ++i)
    if (auto* program = dynamic_cast<TdxPDFPostScriptFontProgram*>(directory->GetItem(i)->Value()))
      if (program->FontDictionary())
        return RefPtr<TdxPDFPostScriptDictionary>(program->FontDictionary());
  return clearTextFont;
}
