#pragma once

#include "pdf/postscript/postscript_interpreter.h"
#include "platform/bytes.h"

// Runs the PostScript of a Type 1 font program and hands back the font
// dictionary it defines. The clear text is read whole and run as a list
// (currentfile pushes nothing there, eexec does nothing); when it leaves a
// dictionary on the operand stack, the decrypted eexec portion runs as the
// current file, where RD/-| read raw charstring bytes and closefile ends.
class TdxPDFPostScriptFontRunner {
 public:
  // The dictionary of the first font `definefont` stored, else the
  // dictionary the clear text left on the stack; null when there is none.
  // A hostile or broken program ends with the silent abort, as does a font
  // dictionary that contains itself.
  static RefPtr<TdxPDFPostScriptDictionary> Run(const TBytes& clearText,
                                                const TBytes& decryptedPortion);
  // The same on a given interpreter, whose FontDirectory then holds the font
  // programs (made by its font-program creator).
  static RefPtr<TdxPDFPostScriptDictionary> Run(TdxPDFPostScriptInterpreter& interpreter,
                                                const TBytes& clearText,
                                                const TBytes& decryptedPortion);
};
