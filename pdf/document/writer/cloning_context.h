#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pdf/document/objects/writer_context.h"
#include "pdf/document/repository/source_object_table.h"

class TdxPDFDictionary;
class TdxPDFDocument;
class TdxPDFDocumentRepository;
class TdxPDFPage;
class TdxPDFWriterHelper;

// Copies pages (and what they refer to) of one document into another: each
// source object is written into bytes, as the target's parser will read them
// (encrypted for the target when it is encrypted), and those bytes are
// registered in the target repository under a new number. An object shared by
// several copied pages (a font, a form) is copied once per call; images the
// target already holds (copying a document into itself) are shared, not
// copied. Names that would clash in the target are renamed.
class TdxPDFCloningContext : public TdxPDFWritingContext {
 public:
  // Copies the source pages of the indexes (in that order) into the target at
  // insertIndex, insertIndex + 1, ... (clamped to the page list). With
  // cloneDocumentObjects (appending a document) the form's default
  // appearance and resources come too. The form fields of the copied pages
  // join the target's form, renamed where their names clash. A wrong index
  // raises std::out_of_range before anything is copied; any failure while
  // copying raises and leaves the target as it was. Nothing for no indexes.
  static void Clone(TdxPDFDocument& target, TdxPDFDocument& source,
                    const std::vector<int>& pageIndexes, bool cloneDocumentObjects,
                    int insertIndex);

  TdxPDFCloningContext(TdxPDFDocument& target, TdxPDFDocument& source);
  ~TdxPDFCloningContext() override;

  bool CanInheritPageAttributes() override { return false; }
  std::string GetDestinationName(const std::string& name) override;
  int32_t RegisterObject(TdxPDFObject* object) override;
  std::string GetTreeKey(TdxPDFObject* tree, const std::string& key) override;
  void AddDestinationName(const std::string& name) override;
  void AddResourceReference(TdxPDFWriterDictionary& dictionary, TdxPDFObject* object,
                            const std::string& name, const std::string& resourceType) override;
  std::string GetColorSpaceName(const std::string& name) override;
  std::string GetFontName(const std::string& name) override;
  std::string GetFormFieldName(const std::string& name) override;
  std::string GetGraphicsStateParametersName(const std::string& name) override;
  std::string GetPatternName(const std::string& name) override;
  std::string GetShadingName(const std::string& name) override;
  std::string GetXObjectName(const std::string& name) override;
  int32_t RegisterSourceReference(int32_t number) override;
  int32_t RegisterSourceObject(TdxPDFBase* object) override;

  // Copies the object and everything it refers to that is not copied yet; the
  // number of its copy in the target.
  int32_t CloneObject(TdxPDFObject* object);
  // The same for a parsed value of the source (its copy is an indirect object).
  int32_t CloneValue(TdxPDFBase* value);
  // Takes every object copied so far out of the target again.
  void Rollback();

  // Field names of the source that clash with the target's get the name,
  // "_Field" and a counter that runs through the whole call.
  void PrepareFieldNames(const std::vector<std::string>& targetNames,
                         const std::vector<std::string>& sourceNames);
  const std::set<std::string>& SavedDestinationNames() const { return FSavedDestinationNameList; }

 private:
  using TNameMap = std::map<std::string, std::string>;
  static std::string MapName(const TNameMap& map, const std::string& name);
  // The copied page dictionaries, read back in the target.
  std::vector<TdxPDFDictionary*> ClonePages(const std::vector<TdxPDFPage*>& pages);
  // Copies what the form defaults need; what applies them to the target.
  std::function<void()> CloneFormDefaults();
  // Destination names of the source that the target has already get new names.
  void PrepareDestinationNames();
  // Copies the named destinations that go to copied pages; what adds them to
  // the target's destination tree.
  std::function<void()> CloneDestinations();
  // Copies the outline items; what appends them to the target's outlines.
  std::function<void()> CloneOutlines();
  // Copies the embedded files; what adds them to the target's tree (under a
  // new key where the target has the key already).
  std::function<void()> CloneEmbeddedFiles();
  // The target's /Names with one tree replaced by a flat one of these entries.
  void SetTargetTree(const std::string& treeKey,
                     std::vector<std::pair<std::string, RefPtr<TdxPDFBase>>> entries);
  std::vector<int32_t> CollectTopFields(const std::vector<TdxPDFDictionary*>& pages);
  void ReserveSourcePages(const std::vector<TdxPDFPage*>& pages);

  TdxPDFDocument& FTarget;
  TdxPDFDocument& FSource;
  TNameMap FColorSpaceNameMap;
  TNameMap FDestinationNameMap;
  TNameMap FFontNameMap;
  TNameMap FFormFieldNameMap;
  TNameMap FGraphicsStateParametersNameMap;
  TNameMap FPatternNameMap;
  TNameMap FShadingNameMap;
  TNameMap FXObjectNameMap;
  TdxPDFDocumentRepository* FRepository;
  std::set<std::string> FSavedDestinationNameList;
  int32_t FStartObjectNumber = 1;
  std::unique_ptr<TdxPDFWriterHelper> FWriterHelper;
  std::unordered_map<const TdxPDFObject*, int32_t> FClonedObjects;
  std::vector<RefPtr<TdxPDFObject>> FSourceObjectToCloneList;
  std::unordered_map<const TdxPDFObject*, int32_t> FSourceObjectToCloneNumberMap;
  std::vector<std::string> FSharedTypes;
  TdxPDFSourceObjectTable FSourceObjects;
  // Every number this context added to the target, for Rollback.
  std::vector<int32_t> FAddedNumbers;
  // The copies of the source's pages, by source page; the source numbers of the pages copied.
  std::unordered_map<const TdxPDFPage*, int32_t> FClonedPages;
  std::unordered_set<int32_t> FClonedPageNumbers;
  // Pages of a document copied into itself that are not copied: links keep going to them.
  std::unordered_set<int32_t> FSharedPageNumbers;
};
