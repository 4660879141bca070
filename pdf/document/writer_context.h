#pragma once

#include <cstdint>
#include <string>

class TdxPDFObject;

// Decides how model objects are turned into PDF syntax: which number an
// object gets and under which names fonts and destinations are written. A
// save numbers objects anew; cloning into another document also renames what
// would clash there. The writer helper is its only caller so far; the other
// operations of a writing context join as their callers come.
class IdxPDFWriterContext {
 public:
  virtual ~IdxPDFWriterContext() = default;
  // The destination name to write in place of the given one.
  virtual std::string GetDestinationName(const std::string& name) = 0;
  // The object number the object is written under; registering it makes sure it is written.
  virtual int32_t RegisterObject(TdxPDFObject* object) = 0;
  // The font resource name to write in place of the given one.
  virtual std::string GetFontName(const std::string& name) = 0;
  // False for a context that copies objects into another document.
  virtual bool WritesOwnDocument() const { return true; }
};
