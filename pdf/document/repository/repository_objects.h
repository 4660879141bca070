#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/base/objects/pdf_base.h"

class TdxPDFCustomColorSpace;
class TdxPDFCustomFont;
class TdxPDFCustomPattern;
class TdxPDFCustomShading;
class TdxPDFCustomSoftMask;
class TdxPDFDictionary;
class TdxPDFDocumentRepository;
class TdxPDFGraphicsStateParameters;
class TdxPDFObject;
class TdxPDFResources;
class TdxPDFXObject;

// The repository's creation and sharing of the model objects that resources
// refer to. Objects read from an indirect object are shared by its number:
// however many resource lists name object 12, they resolve to one model
// object. Every operation accepts a null repository (objects made by the
// program, tests): references then resolve to nothing and nothing is shared.
//
// The shared objects live in the repository's resolved-object table and are
// dropped when it is cleared or destroyed (ReleaseResolvedObjects).
class TdxPDFRepositoryObjects {
 public:
  // One level: a reference gives the repository's object of that number.
  static TdxPDFBase* Resolve(TdxPDFDocumentRepository* repository, TdxPDFBase* object);
  // The object resolved; a stream gives its dictionary; null for anything else.
  static TdxPDFDictionary* ResolveDictionary(TdxPDFDocumentRepository* repository,
                                             TdxPDFBase* object);

  // The model object shared under the number, or null.
  static RefPtr<TdxPDFObject> TryGetResolvedObject(TdxPDFDocumentRepository* repository,
                                                   int32_t number);
  // Shares the object under the number; the first object shared under a
  // number stays and is returned.
  static RefPtr<TdxPDFObject> AddResolvedObject(TdxPDFDocumentRepository* repository,
                                                int32_t number, TdxPDFObject* object);
  // The shared objects as they are now, for a pass over them outside the
  // table's lock.
  static std::vector<RefPtr<TdxPDFObject>> SharedObjects(TdxPDFDocumentRepository* repository);
  // Drops every shared object of the repository, breaking the references
  // between forms, their commands and resources that would keep them alive.
  static void ReleaseResolvedObjects(TdxPDFDocumentRepository* repository);

  // The resources under the dictionary's /Resources, shared by the number of
  // the resources dictionary, else of the owner dictionary, else of its stream.
  static RefPtr<TdxPDFResources> CreateResources(TdxPDFDocumentRepository* repository,
                                                 TdxPDFDictionary* ownerDictionary);
  static bool IsSharedResources(TdxPDFDocumentRepository* repository,
                                const TdxPDFResources* resources);

  // A colour space from a family name, a resource name (through the
  // resources), a colour space array or a reference to one. Null for an
  // unknown family or a value of another kind.
  static RefPtr<TdxPDFCustomColorSpace> CreateColorSpace(TdxPDFDocumentRepository* repository,
                                                         TdxPDFBase* rawObject,
                                                         TdxPDFResources* resources,
                                                         TdxPDFObject* parent);
  static RefPtr<TdxPDFCustomColorSpace> CreateColorSpace(TdxPDFDocumentRepository* repository,
                                                         std::string_view name,
                                                         TdxPDFResources* resources,
                                                         TdxPDFObject* parent);
  // A new colour space of a registered family; null for any other name.
  static RefPtr<TdxPDFCustomColorSpace> CreateFamilyColorSpace(std::string_view family,
                                                               TdxPDFObject* parent);
  static RefPtr<TdxPDFGraphicsStateParameters> CreateGraphicsStateParameters(
      TdxPDFDocumentRepository* repository, TdxPDFDictionary* dictionary);
  // A dictionary with /S Luminosity or Alpha gives that kind, any name the
  // empty mask; anything else null.
  static RefPtr<TdxPDFCustomSoftMask> CreateSoftMask(TdxPDFDocumentRepository* repository,
                                                     TdxPDFBase* rawObject);
  // Null without /Subtype and /BaseFont.
  static RefPtr<TdxPDFCustomFont> CreateFont(TdxPDFDocumentRepository* repository,
                                             TdxPDFDictionary* dictionary);
  // A dictionary gives a shading pattern, a stream a tiling pattern.
  static RefPtr<TdxPDFCustomPattern> CreatePattern(TdxPDFDocumentRepository* repository,
                                                   TdxPDFBase* rawObject);
  // Shading types 1 to 3; any other type null.
  static RefPtr<TdxPDFCustomShading> CreateShading(TdxPDFDocumentRepository* repository,
                                                   TdxPDFBase* rawObject);
  // "Form" or "Image" (the dictionary's /Subtype, else the one given).
  static RefPtr<TdxPDFXObject> CreateXObject(TdxPDFDocumentRepository* repository,
                                             TdxPDFDictionary* dictionary,
                                             std::string_view subtype);
};
