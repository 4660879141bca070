#pragma once

#include <unordered_set>

class TdxPDFDocumentRepository;
class TdxPDFXForm;

// What a reading of many pages for itself alone (a long selection's text, a
// print job) made that the view had not: the parsed commands of the forms
// it read, and the file's pages read into memory. Made on the reading's
// thread before it starts, run once after it, while the document lives.
// A form the view parsed meanwhile goes too: its drawing holds the list it
// took, and the next one parses it again.
// The file's pages read into memory (read from the file again when touched)
// and the heap freed meanwhile go back to the system.
void GiveBackFilePages(TdxPDFDocumentRepository* repository);

class TdxPDFReadingRelease {
 public:
  explicit TdxPDFReadingRelease(TdxPDFDocumentRepository* repository);
  void Run();

 private:
  TdxPDFDocumentRepository* FRepository;
  // The forms that had their commands before the reading.
  std::unordered_set<const TdxPDFXForm*> FParsedBefore;
};
