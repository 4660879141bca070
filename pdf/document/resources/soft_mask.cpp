/*
 * Reads a soft mask's transparency group, transfer function and, for luminosity masks, backdrop
 * colour, and writes the mask back. Reading builds model objects, but writing takes those entries
 * from the kept dictionary, so changes to the model objects do not reach the output through Write.
 */
#include "pdf/document/resources/soft_mask.h"

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/resources/color_space.h"
#include "pdf/document/resources/functions/pdf_function.h"
#include "pdf/document/resources/transparency_group.h"

TdxPDFCustomSoftMask::~TdxPDFCustomSoftMask() = default;

// False even when a mask is compared with itself.
bool TdxPDFCustomSoftMask::IsSame(const TdxPDFCustomSoftMask*) const {
  return false;
}

void TdxPDFCustomSoftMask::DoRead(TdxPDFDictionary* dictionary) {
  FDictionary = dictionary;
  TdxPDFDocumentRepository* repository = GetRepository();
  TdxPDFDictionary* group =
      TdxPDFRepositoryObjects::ResolveDictionary(repository, dictionary->GetValue("G"));
  // A group has to be a stream; a plain dictionary leaves the mask without one.
  if (group && group->StreamRef()) {
    RefPtr<TdxPDFXObject> form = TdxPDFRepositoryObjects::CreateXObject(repository, group, "Group");
    // Null when the object made is not a group form.
    FTransparencyGroup = dynamic_cast<TdxPDFXFormGroup*>(form.get());
  }
  if (TdxPDFBase* transfer = dictionary->GetValue("TR")) {
    // A transfer function that cannot be read leaves the values as they are.
    TdxPDFUtils::RunOptional(
        [&] { FTransparencyFunction = TdxPDFCustomFunction::Parse(repository, transfer, this); });
  }
}

void TdxPDFLuminositySoftMask::DoRead(TdxPDFDictionary* dictionary) {
  // Must run first: the backdrop check below needs the group's colour space.
  TdxPDFCustomSoftMask::DoRead(dictionary);
  auto* backdrop = PDFCast<TdxPDFArray>(
      TdxPDFRepositoryObjects::Resolve(GetRepository(), dictionary->GetValue("BC")));
  TdxPDFXFormGroup* form = TransparencyGroup();
  TdxPDFCustomColorSpace* space = form && form->Group() ? form->Group()->ColorSpace() : nullptr;
  // The colour is taken only if it has one number per component: three for an RGB group, so a
  // single number is ignored there.
  if (backdrop && space && backdrop->Count() == static_cast<int64_t>(space->ComponentCount()))
    FBackdropColor = TdxPDFColor::Create(backdrop);
}

void TdxPDFCustomSoftMask::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  TdxPDFObject::Write(helper, dictionary);
  dictionary.Add("S", MakeRef<TdxPDFName>(GetMaskTypeName()));
  // The group and the transfer function go as they were read until their
  // classes write them.
  if (FDictionary) {
    // Copied from the dictionary as read, so a backdrop refused while reading is still written.
    // Absent keys are skipped.
    for (const char* key : {"G", "TR", "BC"})
      if (TdxPDFBase* value = FDictionary->GetValue(key))
        dictionary.Add(key, RefPtr<TdxPDFBase>(value));
  }
}

// An empty mask is a bare name, not a dictionary, so the helper is not needed.
RefPtr<TdxPDFBase> TdxPDFEmptySoftMask::CreateWriterObject(TdxPDFWriterHelper&) {
  return MakeRef<TdxPDFName>("None");
}
