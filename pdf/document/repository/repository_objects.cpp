/*
 * Turns the dictionaries, arrays and names of a PDF file into the document layer's objects and
 * shares numbered ones through the repository's table. A creator that shares looks the number up
 * first, builds and reads the object outside the table's lock, then offers it to the table, which
 * keeps whichever object came first. Threads that build the same object at once so end up with one
 * instance. Color spaces and fonts also count their nesting per thread, because their reading can
 * lead back to themselves. Releasing the table breaks the circles between forms, patterns and
 * resources.
 */
#include "pdf/document/repository/repository_objects.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/document_limits.h"
#include "pdf/document/objects/object_factory.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/repository/repository_fonts.h"
#include "pdf/document/repository/resolved_object_table.h"
#include "pdf/document/resources/color_space.h"
#include "pdf/document/resources/device_color_spaces.h"
#include "pdf/document/resources/font_base.h"
#include "pdf/document/resources/graphics_state_parameters.h"
#include "pdf/document/resources/resources.h"
#include "pdf/document/resources/shading_pattern.h"
#include "pdf/document/resources/soft_mask.h"
#include "pdf/document/resources/transparency_group.h"
#include "pdf/document/resources/xobject.h"

namespace {

// Forms, tiling patterns and resources can refer to each other in a circle
// (a form that lists itself, a form drawn with the resources that list it);
// dropping their content first lets the objects go.
void BreakReferences(TdxPDFObject* object) {
  // dynamic_cast gives null for a null pointer and for an unrelated class, so every entry of
  // either map can be passed without checking its kind first.
  if (auto* form = dynamic_cast<TdxPDFXForm*>(object)) form->ReleaseContent();
  if (auto* pattern = dynamic_cast<TdxPDFTilingPattern*>(object)) pattern->ReleaseContent();
  if (auto* resources = dynamic_cast<TdxPDFResources*>(object)) resources->ReleaseLists();
}

// Runs the procedure on the repository's table under the table's lock.
template <class TProc>
auto WithTable(TdxPDFDocumentRepository* repository, TProc proc) {
  TdxPDFResolvedObjectTable& table = repository->ResolvedObjects();
  // The mutex is not recursive: a procedure passed in here must not reach the table again through
  // WithTable, or the thread would block on itself. The procedures below therefore only find,
  // insert or copy references.
  std::lock_guard<std::mutex> lock(table.FLock);
  // The plain auto return type gives a copy, made before the lock is released, so a reference
  // found in the table stays valid after another thread empties it.
  return proc(table);
}

// An explicit parent wins over the repository's own; with neither the result is null.
TdxPDFObject* DefaultParent(TdxPDFDocumentRepository* repository, TdxPDFObject* parent) {
  if (parent) return parent;
  return repository ? repository->Parent() : nullptr;
}

constexpr int kMaxColorSpaceNesting = TdxPDFDocumentLimits::MaxColorSpaceNesting;
// Counted per thread because the depth belongs to one call stack; with a common counter, threads
// working side by side would use up each other's levels.
thread_local int gColorSpaceNesting = 0;

// Holds one level for as long as it lives, so the count drops again on every way out, exceptions
// included.
class TColorSpaceNesting {
 public:
  TColorSpaceNesting() { ++gColorSpaceNesting; }
  ~TColorSpaceNesting() { --gColorSpaceNesting; }
  // The level of the asking object is already counted: with a limit of 3 the third nested level
  // still passes and the fourth is too deep.
  bool TooDeep() const { return gColorSpaceNesting > kMaxColorSpaceNesting; }
};

// An object of another class stored under the number gives null, just as a missing entry does, so
// the caller goes on to build its own.
template <class T>
RefPtr<T> SharedAs(TdxPDFDocumentRepository* repository, int32_t number) {
  if (!TdxPDFUtils::IsIntegerValid(number)) return nullptr;
  RefPtr<TdxPDFObject> object = TdxPDFRepositoryObjects::TryGetResolvedObject(repository, number);
  return RefPtr<T>(dynamic_cast<T*>(object.get()));
}

// Offers the object to the table and returns the one that is held there, which may be an earlier
// one. Where the number already holds another class, the caller's object comes back unshared. Null
// and unnumbered objects pass through without being stored, so a failed creation is tried again at
// the next call.
template <class T>
RefPtr<T> Share(TdxPDFDocumentRepository* repository, int32_t number, RefPtr<T> object) {
  if (!object || !TdxPDFUtils::IsIntegerValid(number)) return object;
  RefPtr<TdxPDFObject> stored =
      TdxPDFRepositoryObjects::AddResolvedObject(repository, number, object.get());
  auto* typed = dynamic_cast<T*>(stored.get());
  return typed ? RefPtr<T>(typed) : object;
}

}  // namespace

// A direct object comes back as it is, even without a repository, while a reference then gives
// null. Only one look-up is made here, so a caller that cannot work with a reference tests the
// result, as CreateColorSpace does.
TdxPDFBase* TdxPDFRepositoryObjects::Resolve(TdxPDFDocumentRepository* repository,
                                             TdxPDFBase* object) {
  if (!object || object->ObjectType() != otIndirectReference) return object;
  return repository ? repository->GetObject(object->Number()) : nullptr;
}

// A stream stands for its own dictionary, so callers can read forms, patterns and plain
// dictionaries the same way.
TdxPDFDictionary* TdxPDFRepositoryObjects::ResolveDictionary(TdxPDFDocumentRepository* repository,
                                                             TdxPDFBase* object) {
  object = Resolve(repository, object);
  if (auto* stream = PDFCast<TdxPDFStream>(object)) return stream->Dictionary();
  return PDFCast<TdxPDFDictionary>(object);
}

RefPtr<TdxPDFObject> TdxPDFRepositoryObjects::TryGetResolvedObject(
    TdxPDFDocumentRepository* repository, int32_t number) {
  if (!repository || !TdxPDFUtils::IsIntegerValid(number)) return nullptr;
  return WithTable(repository, [number](TdxPDFResolvedObjectTable& table) -> RefPtr<TdxPDFObject> {
    auto it = table.FObjects.find(number);
    return it == table.FObjects.end() ? nullptr : it->second;
  });
}

// The result is a snapshot: the references are copied under the lock and the caller walks them
// without it, while the table may change. The order is that of the hash map, so nothing may depend
// on it.
std::vector<RefPtr<TdxPDFObject>> TdxPDFRepositoryObjects::SharedObjects(
    TdxPDFDocumentRepository* repository) {
  if (!repository) return {};
  return WithTable(repository, [](TdxPDFResolvedObjectTable& table) {
    std::vector<RefPtr<TdxPDFObject>> objects;
    objects.reserve(table.FObjects.size());
    for (const auto& [number, object] : table.FObjects) objects.push_back(object);
    return objects;
  });
}

RefPtr<TdxPDFObject> TdxPDFRepositoryObjects::AddResolvedObject(
    TdxPDFDocumentRepository* repository, int32_t number, TdxPDFObject* object) {
  if (!repository || !object || !TdxPDFUtils::IsIntegerValid(number)) return object;
  return WithTable(repository, [number, object](TdxPDFResolvedObjectTable& table) {
    // try_emplace inserts only where the number is free. If 12 is already held, a second object
    // offered under 12 is left out and the held one is returned.
    return table.FObjects.try_emplace(number, object).first->second;
  });
}

void TdxPDFRepositoryObjects::ReleaseResolvedObjects(TdxPDFDocumentRepository* repository) {
  if (repository) repository->ResolvedObjects().Release();
}

void TdxPDFResolvedObjectTable::Release() {
  std::unordered_map<int32_t, RefPtr<TdxPDFObject>> objects;
  std::unordered_map<int32_t, RefPtr<TdxPDFResources>> resources;
  {
    std::lock_guard<std::mutex> lock(FLock);
    // Swapping leaves the table empty at once, while the objects live on in the locals. Those are
    // destroyed at the end of the function, after the content of both maps was dropped.
    objects.swap(FObjects);
    resources.swap(FResources);
  }
  // Outside the lock: releasing content can reach the table again.
  for (auto& entry : objects) BreakReferences(entry.second.get());
  for (auto& entry : resources) BreakReferences(entry.second.get());
  // The charge starts again from zero. ReturnContent takes off no more than is held, so a late
  // return of content charged earlier cannot make it negative.
  FContentSize = 0;
}

bool TdxPDFResolvedObjectTable::ChargeContent(int64_t size) {
  // A failed exchange loads the current value into held, so the limit is tested again on every
  // round against what other threads have charged meanwhile.
  int64_t held = FContentSize.load();
  do {
    // Subtracting from the limit avoids the overflow that held + size could run into. With a limit
    // of 100 and 70 held, 30 is accepted and 31 refused; a refusal leaves the charge unchanged.
    if (size < 0 || size > TdxPDFDocumentLimits::MaxDocumentContentSize - held) return false;
  } while (!FContentSize.compare_exchange_weak(held, held + size));
  return true;
}

void TdxPDFResolvedObjectTable::ReturnContent(int64_t size) {
  if (size <= 0) return;
  int64_t held = FContentSize.load();
  // With 40 held, returning 50 leaves 0. The minimum is worked out anew after each failed
  // exchange, since held has then been reloaded.
  while (!FContentSize.compare_exchange_weak(held, held - std::min(held, size))) {
  }
}

RefPtr<TdxPDFResources> TdxPDFRepositoryObjects::CreateResources(
    TdxPDFDocumentRepository* repository, TdxPDFDictionary* ownerDictionary) {
  if (!ownerDictionary) return nullptr;
  TdxPDFBase* value = ownerDictionary->GetValue("Resources");
  TdxPDFDictionary* dictionary = ResolveDictionary(repository, value);
  if (!dictionary) return nullptr;
  // The key is the number of the reference, else of the dictionary, else of the owner, else of the
  // owner's stream. Two pages with /Resources 7 0 R both get key 7 and share one instance. The
  // owner's number can serve a direct dictionary because resources have their own map, apart from
  // the objects stored under their numbers.
  int32_t key = value->ObjectType() == otIndirectReference ? value->Number() : dictionary->Number();
  if (!TdxPDFUtils::IsIntegerValid(key)) key = ownerDictionary->Number();
  if (!TdxPDFUtils::IsIntegerValid(key) && ownerDictionary->StreamRef())
    key = ownerDictionary->StreamRef()->Number();
  auto create = [&] {
    RefPtr<TdxPDFResources> resources =
        TdxPDFObject::Create<TdxPDFResources>(DefaultParent(repository, nullptr));
    resources->Read(dictionary);
    return resources;
  };
  // With no key there is nothing to share by, so such a call reads a new instance each time.
  if (!repository || !TdxPDFUtils::IsIntegerValid(key)) return create();
  RefPtr<TdxPDFResources> shared = WithTable(repository, [key](TdxPDFResolvedObjectTable& table) {
    auto it = table.FResources.find(key);
    return it == table.FResources.end() ? RefPtr<TdxPDFResources>() : it->second;
  });
  if (shared) return shared;
  // Read outside the lock, since any look-up in the table during the read would block on it. If
  // another thread stored its instance meanwhile, that one is returned and this one is dropped.
  RefPtr<TdxPDFResources> resources = create();
  return WithTable(repository, [key, &resources](TdxPDFResolvedObjectTable& table) {
    return table.FResources.try_emplace(key, resources).first->second;
  });
}

bool TdxPDFRepositoryObjects::IsSharedResources(TdxPDFDocumentRepository* repository,
                                                const TdxPDFResources* resources) {
  if (!repository || !resources) return false;
  return WithTable(repository, [resources](TdxPDFResolvedObjectTable& table) {
    // Compares identity, not content, and walks the whole map because the caller has no key to
    // look up.
    for (const auto& entry : table.FResources)
      if (entry.second.get() == resources) return true;
    return false;
  });
}

// The color space comes back created but not yet read. A name that is not registered, or
// registered for a class that is no color space, gives null.
RefPtr<TdxPDFCustomColorSpace> TdxPDFRepositoryObjects::CreateFamilyColorSpace(
    std::string_view family, TdxPDFObject* parent) {
  const TdxPDFObjectClass* cls = GetPDFObjectClass(family);
  if (!cls) return nullptr;
  RefPtr<TdxPDFObject> object = cls->Create(parent);
  return RefPtr<TdxPDFCustomColorSpace>(dynamic_cast<TdxPDFCustomColorSpace*>(object.get()));
}

RefPtr<TdxPDFCustomColorSpace> TdxPDFRepositoryObjects::CreateColorSpace(
    TdxPDFDocumentRepository* repository, std::string_view name, TdxPDFResources* resources,
    TdxPDFObject* parent) {
  if (RefPtr<TdxPDFCustomColorSpace> family =
          CreateFamilyColorSpace(name, DefaultParent(repository, parent)))
    return family;
  // Only look-ups in the resources count as a level here; a family name was answered above at any
  // depth and takes precedence over a resource of the same name.
  TColorSpaceNesting nesting;
  if (nesting.TooDeep() || !resources) return nullptr;
  return resources->GetColorSpace(std::string(name));
}

RefPtr<TdxPDFCustomColorSpace> TdxPDFRepositoryObjects::CreateColorSpace(
    TdxPDFDocumentRepository* repository, TdxPDFBase* rawObject, TdxPDFResources* resources,
    TdxPDFObject* parent) {
  if (!rawObject) return nullptr;
  // Each pass through this method counts, so a reference to an array takes two levels, one for the
  // reference and one for the array.
  TColorSpaceNesting nesting;
  if (nesting.TooDeep()) return nullptr;
  if (rawObject->ObjectType() == otIndirectReference) {
    int32_t number = rawObject->Number();
    if (auto shared = SharedAs<TdxPDFCustomColorSpace>(repository, number)) return shared;
    TdxPDFBase* target = Resolve(repository, rawObject);
    // A target that is again a reference is refused, so the call below goes on with a direct
    // object and cannot follow a chain of references.
    if (!target || target->ObjectType() == otIndirectReference) return nullptr;
    return Share(repository, number, CreateColorSpace(repository, target, resources, parent));
  }
  switch (rawObject->ObjectType()) {
    case otName:
    case otString:
      return CreateColorSpace(repository,
                              std::string_view(static_cast<TdxPDFString*>(rawObject)->Value()),
                              resources, parent);
    case otArray: {
      auto* array = static_cast<TdxPDFArray*>(rawObject);
      if (array->IsEmpty()) return nullptr;
      // The family name may itself be given by reference, so it is resolved before its type is
      // tested.
      TdxPDFBase* first = Resolve(repository, array->GetElement(0));
      if (!first || first->ObjectType() != otName) return nullptr;
      std::string family = static_cast<TdxPDFName*>(first)->Value();
      // A DeviceN array with attributes whose Subtype is NChannel.
      if (family == "DeviceN" && array->Count() == 5) {
        // The attributes are the fifth element of the array, so a DeviceN array of four elements
        // keeps its plain family.
        TdxPDFDictionary* attributes = ResolveDictionary(repository, array->GetElement(4));
        if (attributes && TdxPDFUtils::ConvertToStr(
                              Resolve(repository, attributes->GetValue("Subtype"))) == "NChannel")
          family = "NChannel";
      }
      TdxPDFObject* owner = DefaultParent(repository, parent);
      RefPtr<TdxPDFCustomColorSpace> colorSpace = CreateFamilyColorSpace(family, owner);
      if (!colorSpace) return nullptr;
      try {
        // Both kinds of exception are swallowed so that control falls through to the raw color
        // space below.
        colorSpace->ReadFromArray(array);
        return colorSpace;
      } catch (const EdxPDFAbortException&) {
      } catch (const EdxPDFException&) {
      }
      // A malformed array of a known family: kept as read, so saving loses nothing.
      if (!TdxPDFRawColorSpace::IsRawFamily(family)) return nullptr;
      colorSpace = TdxPDFObject::Create<TdxPDFRawColorSpace>(owner);
      // A fresh object takes the array, not the one left half read above. This read is outside the
      // try, so an exception from it reaches the caller.
      colorSpace->ReadFromArray(array);
      return colorSpace;
    }
    default:
      return nullptr;
  }
}

RefPtr<TdxPDFGraphicsStateParameters> TdxPDFRepositoryObjects::CreateGraphicsStateParameters(
    TdxPDFDocumentRepository* repository, TdxPDFDictionary* dictionary) {
  if (!dictionary) return nullptr;
  if (auto shared = SharedAs<TdxPDFGraphicsStateParameters>(repository, dictionary->Number()))
    return shared;
  auto parameters =
      TdxPDFObject::Create<TdxPDFGraphicsStateParameters>(DefaultParent(repository, nullptr));
  // An exception here passes to the caller before Share is reached, so half-read parameters do not
  // enter the table.
  parameters->Read(dictionary);
  return Share(repository, dictionary->Number(), parameters);
}

// Masks are not put in the table: each call that succeeds builds a new one, even for the same
// reference.
RefPtr<TdxPDFCustomSoftMask> TdxPDFRepositoryObjects::CreateSoftMask(
    TdxPDFDocumentRepository* repository, TdxPDFBase* rawObject) {
  TdxPDFBase* value = Resolve(repository, rawObject);
  if (!value) return nullptr;
  TdxPDFObject* parent = DefaultParent(repository, nullptr);
  // Any name gives the empty mask; its value is not compared.
  if (value->ObjectType() == otName) return TdxPDFObject::Create<TdxPDFEmptySoftMask>(parent);
  TdxPDFDictionary* dictionary = ResolveDictionary(repository, value);
  if (!dictionary) return nullptr;
  std::string kind = TdxPDFUtils::ConvertToStr(Resolve(repository, dictionary->GetValue("S")));
  RefPtr<TdxPDFCustomSoftMask> mask;
  if (kind == "Luminosity")
    mask = TdxPDFObject::Create<TdxPDFLuminositySoftMask>(parent);
  else if (kind == "Alpha")
    mask = TdxPDFObject::Create<TdxPDFAlphaSoftMask>(parent);
  // The mask is still null when S is neither Luminosity nor Alpha, and null is then the answer.
  if (mask) mask->Read(dictionary);
  return mask;
}

RefPtr<TdxPDFCustomFont> TdxPDFRepositoryObjects::CreateFont(TdxPDFDocumentRepository* repository,
                                                             TdxPDFDictionary* dictionary) {
  if (!dictionary) return nullptr;
  if (auto shared = SharedAs<TdxPDFCustomFont>(repository, dictionary->Number())) return shared;
  // A Type 3 font's glyph procedures name fonts while it is read: the font
  // itself, or others that lead back to it, would be read without end.
  thread_local std::vector<std::pair<int32_t, const TdxPDFDictionary*>> reading;
  // Numbered fonts by number (each resolve may give a new dictionary), direct ones as they are.
  bool numbered = TdxPDFUtils::IsIntegerValid(dictionary->Number());
  // Font 12 gives {12, null} and a direct font {0, its address}. The pointer is null for one kind
  // and set for the other, so a direct font cannot be mistaken for a numbered one.
  std::pair<int32_t, const TdxPDFDictionary*> key{numbered ? dictionary->Number() : 0,
                                                  numbered ? nullptr : dictionary};
  if (std::find(reading.begin(), reading.end(), key) != reading.end() ||
      static_cast<int>(reading.size()) >= TdxPDFDocumentLimits::MaxFontReadNesting)
    return nullptr;
  reading.push_back(key);
  struct TPop {
    // Pops on every way out, so a font that failed to read can be tried again later. Nested calls
    // end in reverse order, which makes the last entry the one this call pushed.
    ~TPop() { reading.pop_back(); }
  } pop;
  // A font that cannot be read is no font: the text that uses it is skipped, the page stays.
  RefPtr<TdxPDFCustomFont> font;
  if (!TdxPDFUtils::RunOptional(
          [&] { font = TdxPDFRepositoryFonts::CreateFont(repository, dictionary); }))
    return nullptr;
  return Share(repository, dictionary->Number(), font);
}

RefPtr<TdxPDFCustomPattern> TdxPDFRepositoryObjects::CreatePattern(
    TdxPDFDocumentRepository* repository, TdxPDFBase* rawObject) {
  // The number is taken from the reference before it is resolved. A direct pattern gets the
  // undefined number, which skips both the look-up and the storing.
  int32_t number = rawObject && rawObject->ObjectType() == otIndirectReference
                       ? rawObject->Number()
                       : dxPDFUndefinedNumber;
  if (auto shared = SharedAs<TdxPDFCustomPattern>(repository, number)) return shared;
  TdxPDFBase* value = Resolve(repository, rawObject);
  TdxPDFObject* parent = DefaultParent(repository, nullptr);
  RefPtr<TdxPDFCustomPattern> pattern;
  if (auto* stream = PDFCast<TdxPDFStream>(value)) {
    if (!stream->Dictionary()) return nullptr;
    // Done before the read, so that the pattern is read from a dictionary that was given its
    // number.
    if (TdxPDFUtils::IsIntegerValid(number)) stream->Dictionary()->EnsureNumber(number);
    pattern = TdxPDFObject::Create<TdxPDFTilingPattern>(parent);
    pattern->Read(stream->Dictionary());
  } else if (auto* dictionary = PDFCast<TdxPDFDictionary>(value)) {
    // A dictionary that belongs to a stream is a tiling pattern too.
    if (dictionary->StreamRef())
      pattern = TdxPDFObject::Create<TdxPDFTilingPattern>(parent);
    else
      pattern = TdxPDFObject::Create<TdxPDFShadingPattern>(parent);
    pattern->Read(dictionary);
  }
  // For a value that is neither a stream nor a dictionary the pattern is still null here, and
  // Share hands that back without storing it.
  return Share(repository, number, pattern);
}

RefPtr<TdxPDFCustomShading> TdxPDFRepositoryObjects::CreateShading(
    TdxPDFDocumentRepository* repository, TdxPDFBase* rawObject) {
  int32_t number = rawObject && rawObject->ObjectType() == otIndirectReference
                       ? rawObject->Number()
                       : dxPDFUndefinedNumber;
  if (auto shared = SharedAs<TdxPDFCustomShading>(repository, number)) return shared;
  TdxPDFDictionary* dictionary = ResolveDictionary(repository, rawObject);
  if (!dictionary) return nullptr;
  auto* type = PDFCast<TdxPDFInteger>(Resolve(repository, dictionary->GetValue("ShadingType")));
  // A missing type, one that is no integer, or one outside 1 to 3 gives null, so the mesh
  // shadings, types 4 to 7, are not built.
  if (!type || type->Value() < 1 || type->Value() > 3) return nullptr;
  // The kinds live with their painters; the content library registers them.
  const TdxPDFObjectClass* cls = GetPDFObjectClass(std::string(TdxPDFCustomShading::ClassTypeName) +
                                                   std::to_string(type->Value()));
  // The class is looked up by the common type name with the number appended, so type 2 asks for
  // the name ending in 2.
  if (!cls) return nullptr;
  RefPtr<TdxPDFObject> object = cls->Create(DefaultParent(repository, nullptr));
  RefPtr<TdxPDFCustomShading> shading(dynamic_cast<TdxPDFCustomShading*>(object.get()));
  if (!shading) return nullptr;
  try {
    shading->Read(dictionary);
  } catch (const EdxPDFAbortException&) {
    // A malformed shading (no function, a bad Domain) is no shading.
    return nullptr;
  }
  // Without a colour space there is nothing to convert its colours through.
  if (!shading->IsValid()) return nullptr;
  // Stored only after the read and the validity test, so later look-ups do not meet a rejected
  // shading.
  return Share(repository, number, shading);
}

RefPtr<TdxPDFXObject> TdxPDFRepositoryObjects::CreateXObject(TdxPDFDocumentRepository* repository,
                                                             TdxPDFDictionary* dictionary,
                                                             std::string_view subtype) {
  if (!dictionary) return nullptr;
  if (auto shared = SharedAs<TdxPDFXObject>(repository, dictionary->Number())) return shared;
  std::string kind =
      TdxPDFUtils::ConvertToStr(Resolve(repository, dictionary->GetValue("Subtype")));
  // The caller's subtype is only a default: a Subtype in the dictionary wins over it.
  if (kind.empty()) kind = subtype;
  TdxPDFObject* parent = DefaultParent(repository, nullptr);
  RefPtr<TdxPDFXObject> xobject;
  // A form with a Group dictionary is a transparency group (a soft mask asks
  // for "Group" when its stream names no subtype).
  bool group = dictionary->GetValue("Group") != nullptr;
  // A Form with a Group entry becomes a group and one without it a plain form. The kind "Group"
  // without that entry matches no branch and ends as null. Only the presence of the entry is
  // tested, not its content.
  if ((kind == "Form" || kind == "Group") && group)
    xobject = TdxPDFObject::Create<TdxPDFXFormGroup>(parent);
  else if (kind == "Form")
    xobject = TdxPDFObject::Create<TdxPDFXForm>(parent);
  else if (kind == "Image")
    xobject = TdxPDFObject::Create<TdxPDFDocumentImage>(parent);
  if (!xobject) return nullptr;
  xobject->Read(dictionary);
  return Share(repository, dictionary->Number(), xobject);
}
