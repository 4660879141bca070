/*
 * Reads the group attributes of a form and attaches them to it. The form reads its own entries
 * first, then resolves "Group"; when that yields a dictionary, it creates a group object with
 * itself as parent and lets it read the colour space and the two flags.
 */
#include "pdf/document/resources/transparency_group.h"

#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/color_space.h"

TdxPDFTransparencyGroup::~TdxPDFTransparencyGroup() = default;

TdxPDFCustomColorSpace* TdxPDFTransparencyGroup::ColorSpace() const {
  // The cast gives null both when no space was read and when the held object is of another type.
  return dynamic_cast<TdxPDFCustomColorSpace*>(FColorSpace.get());
}

void TdxPDFTransparencyGroup::DoRead(TdxPDFDictionary* dictionary) {
  TdxPDFDocumentRepository* repository = GetRepository();
  if (TdxPDFBase* space = dictionary->GetValue("CS")) {
    // A group whose space cannot be read blends as if it named none.
    TdxPDFUtils::RunOptional([&] {
      FColorSpace = TdxPDFRepositoryObjects::CreateColorSpace(repository, space, nullptr, this);
    });
  }
  FIsolated = dictionary->GetBoolean("I", false);
  FKnockout = dictionary->GetBoolean("K", false);
}

TdxPDFXFormGroup::~TdxPDFXFormGroup() = default;

void TdxPDFXFormGroup::DoRead(TdxPDFDictionary* dictionary) {
  TdxPDFXForm::DoRead(dictionary);
  TdxPDFDictionary* group =
      TdxPDFRepositoryObjects::ResolveDictionary(GetRepository(), dictionary->GetValue("Group"));
  // The form is already read by now and stays usable, with a null group.
  if (!group) return;
  FGroup = TdxPDFObject::Create<TdxPDFTransparencyGroup>(this);
  FGroup->Read(group);
}
