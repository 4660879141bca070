#pragma once

#include <cstdint>
#include <string>

class TdxPDFObject;
class TdxPDFWriterDictionary;

// Decides how model objects are turned into PDF syntax: which number an
// object gets and under which names fonts and destinations are written. A
// save numbers objects anew; cloning into another document also renames what
// would clash there. The other operations of a writing context join as their
// callers come; the ones with a body keep everything as it is.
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

  // A resource list entry: a reference to the object under the name. The
  // resource type is the list's key ("Font", "XObject", "ColorSpace", ...).
  virtual void AddResourceReference(TdxPDFWriterDictionary& dictionary, TdxPDFObject* object,
                                    const std::string& name, const std::string& resourceType);
  // The names content commands write for their resources.
  virtual std::string GetColorSpaceName(const std::string& name) { return name; }
  virtual std::string GetGraphicsStateParametersName(const std::string& name) { return name; }
  virtual std::string GetPatternName(const std::string& name) { return name; }
  virtual std::string GetShadingName(const std::string& name) { return name; }
  virtual std::string GetXObjectName(const std::string& name) { return name; }
};
