#pragma once

#include <cstdint>
#include <string>

class TdxPDFBase;
class TdxPDFObject;
class TdxPDFWriterDictionary;

// Decides how model objects are turned into PDF syntax: which number an
// object gets, under which names resources, destinations and form fields are
// written, and whether page attributes may be inherited. A save numbers
// objects anew; cloning into another document also renames what would clash
// there.
class IdxPDFWriterContext {
 public:
  virtual ~IdxPDFWriterContext() = default;

  // True: a page writes its boxes and rotation only where they differ from
  // its page list's. A context that copies pages into another document says no.
  virtual bool CanInheritPageAttributes() = 0;
  // The destination name to write in place of the given one.
  virtual std::string GetDestinationName(const std::string& name) = 0;
  // The object number the object is written under; registering it makes sure it is written.
  virtual int32_t RegisterObject(TdxPDFObject* object) = 0;
  // The key under which a name tree other than the destination tree receives an entry.
  virtual std::string GetTreeKey(TdxPDFObject* tree, const std::string& key) = 0;
  // A destination written by name.
  virtual void AddDestinationName(const std::string& name) = 0;
  // A resource list entry: a reference to the object under the name. The
  // resource type is the list's key ("Font", "XObject", "ColorSpace", ...).
  virtual void AddResourceReference(TdxPDFWriterDictionary& dictionary, TdxPDFObject* object,
                                    const std::string& name, const std::string& resourceType) = 0;
  // The names content commands and form fields write for what they name.
  virtual std::string GetColorSpaceName(const std::string& name) = 0;
  virtual std::string GetFontName(const std::string& name) = 0;
  virtual std::string GetFormFieldName(const std::string& name) = 0;
  virtual std::string GetGraphicsStateParametersName(const std::string& name) = 0;
  virtual std::string GetPatternName(const std::string& name) = 0;
  virtual std::string GetShadingName(const std::string& name) = 0;
  virtual std::string GetXObjectName(const std::string& name) = 0;

  // Objects of the source document that the model still holds as parsed
  // objects (dictionaries, arrays, streams and the references between them):
  // the number an indirect reference to the object of that number is written
  // with; -1 when the reference is written as null (the object is missing, or
  // is a page that is not written).
  virtual int32_t RegisterSourceReference(int32_t number) = 0;
  // The same for a parsed object that is itself an indirect object of the
  // source (a dictionary resolved in place); dxPDFUndefinedNumber for a direct
  // value, which is written inline.
  virtual int32_t RegisterSourceObject(TdxPDFBase* object) = 0;
};

// The context that keeps everything as it is: objects keep their own numbers
// and names. The document writing and the cloning contexts derive from it.
class TdxPDFWritingContext : public IdxPDFWriterContext {
 public:
  bool CanInheritPageAttributes() override { return true; }
  std::string GetDestinationName(const std::string& name) override { return name; }
  int32_t RegisterObject(TdxPDFObject* object) override;
  std::string GetTreeKey(TdxPDFObject*, const std::string& key) override { return key; }
  void AddDestinationName(const std::string&) override {}
  void AddResourceReference(TdxPDFWriterDictionary& dictionary, TdxPDFObject* object,
                            const std::string& name, const std::string& resourceType) override;
  std::string GetColorSpaceName(const std::string& name) override { return name; }
  std::string GetFontName(const std::string& name) override { return name; }
  std::string GetFormFieldName(const std::string& name) override { return name; }
  std::string GetGraphicsStateParametersName(const std::string& name) override { return name; }
  std::string GetPatternName(const std::string& name) override { return name; }
  std::string GetShadingName(const std::string& name) override { return name; }
  std::string GetXObjectName(const std::string& name) override { return name; }
  int32_t RegisterSourceReference(int32_t number) override { return number; }
  int32_t RegisterSourceObject(TdxPDFBase* object) override;
};

// One process-wide context that keeps everything as it is, for writing
// outside any save (a field's default appearance).
IdxPDFWriterContext* GetDefaultWriterContext();
