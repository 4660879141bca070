#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "pdf/base/utils/pdf_date_time.h"
#include "pdf/document/objects/pdf_object.h"
#include "platform/bytes.h"
#include "platform/geometry.h"

class TdxPDFArray;
class TdxPDFCommandList;
class TdxPDFDictionary;
class TdxPDFExportParameters;
class TdxPDFCustomAnnotation;
class TdxPDFPage;
class TdxPDFPageData;
class TdxPDFPageList;
class TdxPDFPageTreeObjectList;
class TdxPDFResources;
class TdxPDFStream;

// What exports a page under its lock: the content interpreters (renderer,
// text recognition) of the content library.
class IdxPDFPageExporter {
 public:
  virtual ~IdxPDFPageExporter() = default;
  virtual void ExportAndPack(TdxPDFPage* page, TdxPDFExportParameters* parameters) = 0;
};

// Boxes are PDF user-space rectangles in PDF orientation (Top is the upper y,
// Top >= Bottom once read); the all-zero rectangle means "absent".

// A node of the page tree or a page: the attributes a page inherits from the
// nodes above it. Resources are held raw (the /Resources dictionary and the
// dictionary that carries it) until the resource model is built from them.
class TdxPDFPageTreeObject : public TdxPDFObject {
 public:
  using TdxPDFObject::TdxPDFObject;
  using TdxPDFObject::Write;

  // Own box, else the parent's; zero without either.
  TdxRectF GetMediaBox() const;
  // Own box, else this object's media box (a crop box is not inherited).
  TdxRectF GetCropBox() const;
  // Own, else the nearest given above; without one, this object's crop box.
  TdxRectF GetArtBox() const;
  TdxRectF GetBleedBox() const;
  // Own, else the parent's; zero without either.
  TdxRectF GetTrimBox() const;
  // The raw /Resources dictionary, own or inherited; null when none.
  TdxPDFDictionary* GetResources() const;
  // The dictionary that carries GetResources (the page's or a node's): the
  // key under which the resource model is shared.
  TdxPDFDictionary* GetResourcesOwner() const;
  // Own value when not 0, else the parent's, else 1.
  int32_t UserUnit() const;
  // The /UserUnit number as read (a fraction kept), inherited like UserUnit:
  // what a save writes, so 1.5 does not come back as 2.
  double UserUnitNumber() const;
  // The own /Rotate as stored (not normalised), or the parent's when inherited.
  int32_t RotationAngle() const;

  void SetMediaBox(const TdxRectF& box);
  void SetCropBox(const TdxRectF& box);

  // Pages in this subtree: 1 for a page.
  virtual int GetPageCount() const { return 1; }
  // Drops and makes anew the sub-objects, then reports a layout change.
  virtual void ResetObject();
  virtual void AddChild(TdxPDFPageTreeObject* child);
  virtual void RemoveChild(TdxPDFPageTreeObject* child);

  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

  // The largest /UserUnit kept: the format's largest page (15,000,000 inches)
  // over its largest default page side (200 inches).
  static constexpr int32_t MaxUserUnit = 75000;
  // Box coordinates are clamped to this, the largest page side in default units.
  static constexpr double MaxCoordinate = 1.08e9;

 protected:
  void Initialize() override;
  void DoRead(TdxPDFDictionary* dictionary) override;
  virtual void DestroySubObjects() {}
  TdxPDFPageTreeObject* TreeParent() const;
  // The box given in this object or the nearest node above it; zero without one.
  TdxRectF InheritedBox(TdxRectF TdxPDFPageTreeObject::*box) const;
  // The catalog's page list above this object; null outside a page list.
  TdxPDFPageList* RootPageList() const;

  TdxRectF FArtBox;
  TdxRectF FBleedBox;
  TdxRectF FTrimBox;
  RefPtr<TdxPDFDictionary> FResources;
  RefPtr<TdxPDFDictionary> FResourcesOwner;
  int32_t FUserUnit = 0;
  double FUserUnitNumber = 0;
  TdxRectF FCropBox;
  TdxRectF FMediaBox;
  bool FUseParentRotationAngle = true;
  int32_t FRotationAngle = 0;
};

// What one read of a page tree keeps across its levels: the nodes met (a node
// is read once, so /Kids that lead back end there and shared subtrees cannot
// multiply). The read keeps its own stack, so depth costs no native recursion;
// the cap keeps the later walks of the tree (counts, inherited attributes) shallow.
struct TdxPDFPageTreeReadState {
  std::unordered_set<int32_t> Nodes;
  // Kids that name an object the file's cross-reference data does not hold.
  int LostKids = 0;
  // Kids' dictionaries looked at.
  int KidsRead = 0;
};

// The kids of one /Pages dictionary. It owns the nodes found in it and, in
// the page list's top list, every page.
class TdxPDFPageTreeObjectList : public TdxPDFPageTreeObject {
 public:
  static constexpr std::string_view ClassTypeName = "Pages";
  using TOnCreatePageNode =
      std::function<void(TdxPDFPageTreeObjectList* list, TdxPDFDictionary* leaf)>;

  using TdxPDFPageTreeObject::TdxPDFPageTreeObject;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }

  int GetPageCount() const override;
  void AddChild(TdxPDFPageTreeObject* child) override;
  void RemoveChild(TdxPDFPageTreeObject* child) override;
  const std::vector<RefPtr<TdxPDFPageTreeObject>>& Children() const { return FChildren; }

  // The attributes of the dictionary, then its kids: /Pages dictionaries become
  // nodes read in turn, anything else (kids given in place too) a leaf handed
  // to FOnCreatePageNode.
  void ReadTree(TdxPDFDictionary* dictionary, TdxPDFPageTreeReadState& state);

  TOnCreatePageNode FOnCreatePageNode;

 protected:
  void DestroySubObjects() override;

 private:
  friend class TdxPDFPageList;

  // Takes the child without a change report: what a read of the tree adds.
  void Adopt(TdxPDFPageTreeObject* child) { FChildren.emplace_back(child); }
  // Lets it go without a change report.
  void Disown(TdxPDFPageTreeObject* child);
  void ReadAttributes(TdxPDFDictionary* dictionary);

  // The dictionary's attributes read; its kids with their numbers (undefined for a kid in place).
  std::vector<std::pair<int32_t, RefPtr<TdxPDFDictionary>>> ReadKids(
      TdxPDFDictionary* dictionary, TdxPDFPageTreeReadState& state);

  std::vector<RefPtr<TdxPDFPageTreeObject>> FChildren;
};

// An intermediate /Pages node.
class TdxPDFPageTreeNode : public TdxPDFPageTreeObject {
 public:
  static constexpr std::string_view ClassTypeName = "Pages";
  using TdxPDFPageTreeObject::TdxPDFPageTreeObject;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }

  int GetPageCount() const override;
  void AddChild(TdxPDFPageTreeObject* child) override;
  void RemoveChild(TdxPDFPageTreeObject* child) override;
  TdxPDFPageTreeObjectList* NodeList() const { return FNodeList.get(); }

  // The node's attributes, then its kids with the state of the whole read.
  void ReadTree(TdxPDFDictionary* dictionary, TdxPDFPageTreeReadState& state);
  // The node's number and attributes alone.
  void ReadAttributes(TdxPDFDictionary* dictionary);

  TdxPDFPageTreeObjectList::TOnCreatePageNode FOnCreatePageNode;

 protected:
  void CreateSubObjects() override;
  void DestroySubObjects() override;

  RefPtr<TdxPDFPageTreeObjectList> FNodeList;
};

// The document's root page node and its flat list of pages in document order.
// A big tree is read on demand: the count is the root's /Count, and a page is
// found by descending through the nodes' /Count to it. What needs every page
// reads the whole tree (ReadAll); a descent that finds the tree other than
// its counts say does too, and the whole read's pages then stand, the count
// never falling below the one given (pages it lacks are blank). The list is
// edited on the document's own thread, and once read whole it is read there
// without a lock: work on other threads is handed its pages (held by RefPtr)
// rather than indexes into the list.
class TdxPDFPageList : public TdxPDFPageTreeNode {
 public:
  // Kids of the tree read last that name objects the file's cross-reference
  // data does not hold: a damaged file whose tables still read.
  int LostKids() const { return FLostKids; }
  static constexpr std::string_view ClassTypeName = "Pages";
  using TdxPDFPageTreeNode::TdxPDFPageTreeNode;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }

  int Count() const;
  // std::out_of_range outside 0 .. Count - 1. Reads the page when not read yet.
  TdxPDFPage* GetPage(int index) const;
  int IndexOf(const TdxPDFPage* page) const;
  // The page of that object number, or null (every page is read first). Of
  // kids naming one object (each a page of its own), the first: where a
  // reference to it goes, as a save writes it.
  TdxPDFPage* FindPage(int32_t number) const;
  // Reads every page not read yet.
  void ReadAll() const;
  // The pages read so far, in the list's order.
  void ForEachReadPage(const std::function<void(TdxPDFPage*)>& proc) const;
  // Whether the root's /Count says 0 (not when it is missing or no number).
  bool DeclaresNoPages() const;
  int32_t RootNumber() const;
  // Pages found outside the tree (by the recovery pass's scan) appended in this order.
  void AppendPagesFound(const std::vector<TdxPDFDictionary*>& leaves);
  // Dictionaries of the tree (nodes, pages, kids looked at on the way) read so far.
  int TreeDictionariesRead() const { return FTreeDictionariesRead.load(); }

  // Appends the page and gives it to the top list; returns its index.
  int Add(TdxPDFPage* page);
  // Inserts the page at the index (clamped to 0 .. Count) and reports a layout change.
  int Insert(int index, TdxPDFPage* page);
  void Delete(int index);
  // In one batch: FOnPageDeleting, out of the list, freed, the layout change.
  void Remove(TdxPDFPage* page);
  // The current index is raised to 0 (past the end is std::out_of_range); the
  // new one clamped to the list. Reports a layout change when the page moves.
  void Move(int currentIndex, int newIndex);
  // Takes the pages of the indexes (into the list as it was) out and puts them
  // back at the target in their given order; one more layout change at the end.
  void Move(const std::vector<int>& indexes, int targetIndex);

  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

  // Called with the page before it leaves the list.
  std::function<void(TdxPDFPage*)> FOnPageDeleting;

 protected:
  void CreateSubObjects() override;
  void DestroySubObjects() override;
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  void CreatePage(TdxPDFPageTreeObjectList* list, TdxPDFDictionary* leaf);
  void MoveItem(int from, int to);
  // Under FTreeLock (or while the list is read).
  TdxPDFPage* ReadPageOnDemand(int index);
  // The page of the index found through the counts, or null when the tree is
  // not as they say; lost kids met are counted in the state.
  TdxPDFPage* DescendTo(int index, TdxPDFPageTreeReadState& state);
  void ReadWhole();
  // After the whole read, each page read on demand that did not come back at
  // its index (a tree whose counts lie) takes the place of the first page
  // made anew for its dictionary; the others are stray.
  void PlacePagesOnDemand();
  // The list of a node met on a descent, made once.
  TdxPDFPageTreeObjectList* NodeListOf(TdxPDFPageTreeObjectList* above, TdxPDFDictionary* node);
  TdxPDFPage* MakePage(TdxPDFPageTreeObjectList* list, TdxPDFDictionary* leaf);
  bool ReadOnDemand() const { return !FWhole.load(std::memory_order_acquire); }
  TdxPDFPageList& Self() const { return const_cast<TdxPDFPageList&>(*this); }

  // The first page of the number among kids naming one object, built when
  // first asked for after a change of the list: a file of many such kids
  // costs one pass, not one per look-up.
  TdxPDFPage* FirstPageOf(int32_t number) const;
  void ForgetFirstPages();

  std::unordered_multimap<int32_t, TdxPDFPage*> FDictionary;
  std::vector<TdxPDFPage*> FItems;
  mutable std::mutex FFirstPagesLock;
  mutable std::unordered_map<int32_t, TdxPDFPage*> FFirstPages;
  mutable bool FFirstPagesMade = false;
  int FLostKids = 0;
  // While the tree is read on demand: null items are pages not read yet.
  std::atomic<bool> FWhole{true};
  mutable std::mutex FTreeLock;
  RefPtr<TdxPDFDictionary> FRoot;
  std::unordered_map<const TdxPDFDictionary*, TdxPDFPageTreeObjectList*> FDescentNodes;
  // Pages read on demand by their index, found again by the whole read.
  std::unordered_map<int, TdxPDFPage*> FPagesOnDemand;
  // Pages read on demand that the whole read did not find (a tree whose
  // counts lie): out of the tree, kept for whoever holds them.
  std::vector<RefPtr<TdxPDFPage>> FStrayPages;
  int FDescents = 0;
  std::atomic<int> FTreeDictionariesRead{0};
};

// A page. Its dictionary stays raw; what is read on demand (contents,
// annotations, transparency group) lives in its page data, which can be
// dropped and read again.
class TdxPDFPage : public TdxPDFPageTreeObject {
 public:
  // "Page" names the page data in the object-class registry.
  static constexpr std::string_view ClassTypeName = "FakePage";
  using TdxPDFPageTreeObject::TdxPDFPageTreeObject;
  ~TdxPDFPage() override;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }

  // The crop box unless zero, else the media box.
  TdxRectF Bounds() const;
  // |width|, |height| of Bounds, exchanged for a rotation of 90 or 270.
  TdxPointF Size() const;
  // Size in device pixels at the resolution (dots per inch) with the user unit,
  // rounded up and clamped to 1 .. 2^31-1 per side: 64-bit products that callers
  // may multiply for a buffer size without overflow.
  std::pair<int64_t, int64_t> GetDeviceSize(double dpiX, double dpiY) const;
  // NormalizeRotate(RotationAngle - view angle).
  int32_t CalculateRotationAngle(TcxRotationAngle angle) const;
  // The crop-box corner at the top left after the effective rotation.
  TdxPointF GetTopLeft(TcxRotationAngle angle) const;
  TdxPointF ToUserSpace(TdxPointF point, TdxPointF resolution, TcxRotationAngle angle,
                        TdxPointF offset, TdxPointF scale) const;
  TdxPointF FromUserSpace(TdxPointF point, TdxPointF resolution, TcxRotationAngle angle,
                          const TdxRectF& bounds, TdxPointF scale) const;

  // Moves the page in the catalog's page list.
  void Move(int newIndex);
  // 0 returns to the inherited rotation; else adds the delta (mod 360).
  void Rotate(int32_t delta);

  // The raw page dictionary.
  TdxPDFDictionary* Dictionary() const { return FDictionary.get(); }
  // Gives the page its own resources (an indirect dictionary of the
  // repository, so the resource model read for the old ones stays theirs).
  void ReplaceResources(RefPtr<TdxPDFDictionary> resources);
  // Replaces the content by one new stream of the bytes, in the page data
  // and in the page dictionary (so that the page data read again agrees).
  void ReplaceContents(const TBytes& data);
  // The page data, read on first use. A counted reference: PackData on
  // another thread may drop the page's own at any time.
  RefPtr<TdxPDFPageData> GetPageData();
  // The page data when it is read; null otherwise (nothing is read).
  RefPtr<TdxPDFPageData> LoadedPageData();
  // Drops the page data (read again on the next use) under the page lock;
  // holders of it keep theirs.
  void PackData();
  // Drops the page's parsed commands unless they were changed (the next
  // drawing, selection or search parses the content again), under the page
  // lock: skipped, false, while the page is being exported.
  bool PackCommands();
  // Whether the page data is read and holds parsed commands (nothing is read).
  bool HasCommands();
  // Drops the annotation objects of the page data, without the page lock: a
  // page leaving its document must not be kept by its annotations' destinations.
  void ReleaseAnnotationObjects();
  // Runs the procedure holding the page lock; with tryLock it is skipped when
  // the lock is taken. False when skipped.
  bool ExecuteLocked(const std::function<void()>& proc, bool tryLock = false);
  // Whether the page lock is held now: a hint for those that would rather not
  // wait for it (it may change at once).
  bool Locked() const { return FLocked.load(std::memory_order_relaxed); }
  // Holding the page lock (waiting for it), the exporter's ExportAndPack on
  // this page.
  void Export(IdxPDFPageExporter& exporter, TdxPDFExportParameters* parameters);

  // The recognised content of the page (built by the content library), made
  // by create (outside its lock, which is a leaf) and cached until packed.
  RefPtr<TdxPDFReferencedObject> GetRecognizedContent(
      const std::function<RefPtr<TdxPDFReferencedObject>()>& create);
  // While the count is above 0 packing keeps the recognised content.
  void LockRecognizedContent();
  void UnlockRecognizedContent(bool reset = false);
  // Drops the recognised content unless it is in use (force: in any case).
  void PackRecognizedContent(bool force = false);
  // Whether the content is made and cached now.
  bool HasRecognizedContent();

  double DisplayDuration() const { return FDisplayDuration; }
  const TdxPDFDateTime& LastModified() const { return FLastModified; }
  const TBytes& ID() const { return FID; }
  int32_t PreferredZoomFactor() const { return FPreferredZoomFactor; }
  int32_t StructParents() const { return FStructParents; }

  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void Initialize() override;
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  friend class TdxPDFPageList;

  RefPtr<TdxPDFDictionary> FDictionary;
  RefPtr<TdxPDFPageData> FData;
  std::mutex FDataLock;
  double FDisplayDuration = -1;
  TdxPDFDateTime FLastModified;
  std::mutex FLock;
  // Read without the lock (Locked).
  std::atomic<bool> FLocked{false};
  std::mutex FRecognizedContentLock;
  RefPtr<TdxPDFReferencedObject> FRecognizedContent;
  int FRecognizedContentLockCount = 0;
  TBytes FID;
  int32_t FPreferredZoomFactor = 0;
  int32_t FStructParents = 0;
};

// The part of a page read on demand: its content streams, its annotations (raw
// dictionaries until the annotation model reads them) and its transparency group.
class TdxPDFPageData : public TdxPDFObject {
 public:
  static constexpr std::string_view ClassTypeName = "Page";
  using TdxPDFObject::TdxPDFObject;
  using TdxPDFObject::Write;
  std::string GetTypeName() const override { return std::string(ClassTypeName); }

  TdxPDFDictionary* Dictionary() const { return FDictionary.get(); }
  // The content streams in order: /Contents as one stream, a reference to one,
  // or an array of references to streams (anything else is skipped).
  const std::vector<RefPtr<TdxPDFStream>>& ContentStreams() const { return FContents; }
  // The decoded data of every content stream, each followed by one space.
  TBytes CommandsData() const;
  // Replaces the content by one stream of these bytes.
  void ReplaceCommands(const TBytes& data);
  // The parsed commands, once the content library has parsed them
  // (TdxPDFContentReader::ExtractCommands); null before.
  TdxPDFCommandList* Commands() const { return FCommands.load(std::memory_order_acquire); }
  // Publishes the first list given, with the resources its commands refer
  // to, and returns the list that stays.
  TdxPDFCommandList* SetCommands(RefPtr<TdxPDFCommandList> commands,
                                 RefPtr<TdxPDFResources> resources);
  // Drops the parsed commands; the next use parses the content again.
  void ClearCommands();
  // The same, unless they were changed since they were read: then they are
  // the page's content. Whether the data holds no parsed commands now.
  bool ClearUnchangedCommands();
  std::mutex& CommandsLock() { return FCommandsLock; }
  ~TdxPDFPageData() override;
  // The /Annots dictionaries, loaded on first use; elements that are no
  // dictionaries are skipped.
  const std::vector<RefPtr<TdxPDFDictionary>>& Annotations();
  // Whether Annotations() is loaded, by whichever thread.
  bool AnnotationsLoaded() const { return FAnnotationsReady.load(std::memory_order_acquire); }
  // A page dictionary's own /Annots as read (null without one) and the
  // dictionary one of its elements stands for, as Annotations() lists it
  // (null for an element that is none): for reading a long list a part at a
  // time, without loading it.
  static RefPtr<TdxPDFArray> ListedAnnotationArray(TdxPDFDictionary* page);
  static TdxPDFDictionary* ListedAnnotation(TdxPDFDocumentRepository* repository,
                                            TdxPDFBase* element);
  RefPtr<TdxPDFArray> ListedAnnotationArray() const;
  // The annotations as model objects in /Annots order: each made once for its
  // dictionary and kept while the dictionary stays on the page.
  std::vector<RefPtr<TdxPDFCustomAnnotation>> AnnotationObjects(TdxPDFPage* page);
  // The model object of one dictionary the page lists, made once as
  // AnnotationObjects makes it, without going through the whole list (a form
  // finds each of its many widgets so); null when it makes no annotation.
  RefPtr<TdxPDFCustomAnnotation> AnnotationObject(TdxPDFPage* page, TdxPDFDictionary* dictionary);
  // The model object made for the dictionary, or null: makes none.
  RefPtr<TdxPDFCustomAnnotation> MadeAnnotationObject(const TdxPDFDictionary* dictionary);
  size_t MadeAnnotationObjectCount();
  // Drops the annotation objects: what they hold (destinations) may hold the page.
  void ReleaseAnnotationObjects();
  // The annotations a save writes from their model (built appearance or
  // changed), with the object numbers of their dictionaries: what else
  // refers to those numbers (a form's /Fields) then means the same object.
  std::vector<std::pair<int32_t, RefPtr<TdxPDFCustomAnnotation>>> WrittenAnnotationModels();
  void AddAnnotation(RefPtr<TdxPDFDictionary> annotation);
  // Takes out every annotation the predicate holds for, here and in the
  // page's /Annots (whose elements, references included, it is also asked about).
  void RemoveAnnotations(const std::function<bool(TdxPDFBase*)>& predicate);
  // False when the annotation is not on the page.
  bool RemoveAnnotation(const TdxPDFDictionary* annotation);
  // The raw /Group dictionary, or null.
  TdxPDFDictionary* TransparencyGroup() const { return FTransparencyGroup.get(); }

  void Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) override;

 protected:
  void DoRead(TdxPDFDictionary* dictionary) override;

 private:
  void ReadContents(TdxPDFDictionary* dictionary);
  void LoadAnnotations();

  RefPtr<TdxPDFDictionary> FDictionary;
  std::vector<RefPtr<TdxPDFStream>> FContents;
  std::vector<RefPtr<TdxPDFDictionary>> FAnnotations;
  std::once_flag FAnnotationsLoaded;
  std::atomic<bool> FAnnotationsReady{false};
  std::mutex FAnnotationObjectsLock;
  std::unordered_map<const TdxPDFDictionary*, RefPtr<TdxPDFCustomAnnotation>> FAnnotationObjects;
  // The annotations the save under way writes from their models, chosen once
  // when it numbered them: a drawing thread may build an appearance meanwhile,
  // and the page must write what the form's /Fields was pointed at.
  std::optional<std::unordered_set<const TdxPDFDictionary*>> FWrittenFromModel;
  RefPtr<TdxPDFDictionary> FTransparencyGroup;
  std::mutex FCommandsLock;
  // One reference held once published.
  std::atomic<TdxPDFCommandList*> FCommands{nullptr};
  RefPtr<TdxPDFResources> FCommandResources;
};
