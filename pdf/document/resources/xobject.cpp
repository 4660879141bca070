/*
 * Reads XObjects and forms from their dictionaries, looks after a form's parsed commands and
 * writes the objects back. Reading finds the stream first; a form then adds its box, matrix and
 * resources. The commands sit in an atomic pointer that owns one reference: SetCommands publishes
 * a list, and the methods that replace or release content take it out under the recursive lock and
 * give that reference up. A save writes either the changed commands or the stored stream.
 */
#include "pdf/document/resources/xobject.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "pdf/base/containers/custom_repository.h"
#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_dictionary.h"
#include "pdf/base/objects/pdf_stream.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/base/writer/pdf_writer.h"
#include "pdf/document/objects/writer_dictionary.h"
#include "pdf/document/objects/writer_helper.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/repository/repository_objects.h"
#include "pdf/document/repository/resolved_object_table.h"
#include "pdf/document/resources/color_space.h"
#include "pdf/document/resources/command_list.h"
#include "pdf/document/resources/resources.h"

// TdxPDFXObject

void TdxPDFXObject::SetStream(TdxPDFStream* stream) {
  FStream = stream;
}

void TdxPDFXObject::DoRead(TdxPDFDictionary* dictionary) {
  // The dictionary is kept whole because writing later copies the entries that have no field of
  // their own.
  FDictionary = dictionary;
  // A dictionary that knows its stream settles the matter; otherwise the stream is looked up under
  // the dictionary's object number. Without a repository or a valid number FStream stays as it
  // was.
  if (dictionary->StreamRef()) {
    FStream = dictionary->StreamRef();
    return;
  }
  TdxPDFDocumentRepository* repository = GetRepository();
  if (!repository || !TdxPDFUtils::IsIntegerValid(dictionary->Number())) return;
  try {
    FStream = repository->GetStream(dictionary->Number());
  } catch (const EInvalidCast&) {
    // Not a stream: an XObject without data.
  }
}

TBytes TdxPDFXObject::GetStreamData() const {
  return FStream ? FStream->UncompressedData() : TBytes();
}

void TdxPDFXObject::WriteRawEntries(TdxPDFWriterDictionary& dictionary) const {
  if (!FDictionary) return;
  // Keys already written win, so "Type" and "Subtype" are not added twice. "Length" is left out
  // because it describes the stream as it was read.
  for (const auto& [key, value] : FDictionary->Entries())
    if (!dictionary.Contains(key) && key != "Length") dictionary.Add(key, value);
}

void TdxPDFXObject::Write(TdxPDFWriterHelper&, TdxPDFWriterDictionary& dictionary) {
  dictionary.Add("Type", MakeRef<TdxPDFName>("XObject"));
  dictionary.Add("Subtype", MakeRef<TdxPDFName>(GetTypeName()));
  WriteRawEntries(dictionary);
  // The stored bytes stay encoded; their filters were copied with the entries.
  TSharedBytes data = FStream ? FStream->DecryptedData() : TSharedBytes();
  // Must follow the copying of the raw entries, since the test for "Filter" looks at what they
  // brought in.
  dictionary.SetStreamData(data, !dictionary.Contains("Filter"), true);
}

// TdxPDFXForm

TdxPDFXForm::~TdxPDFXForm() {
  // Gives up the one reference the atomic pointer owns; no RefPtr does it for this field.
  if (TdxPDFCommandList* commands = FCommands.exchange(nullptr)) commands->Release();
}

void TdxPDFXForm::SetResources(TdxPDFResources* value) {
  FResources = value;
}

TdxPDFCommandList* TdxPDFXForm::SetCommands(RefPtr<TdxPDFCommandList> commands) {
  // A null list publishes nothing and leaves the current one in place.
  if (!commands) return Commands();
  return TdxPDFCommandList::PublishOnce(FCommands, std::move(commands));
}

void TdxPDFXForm::ReplaceCommands(const TBytes& content) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  // The new stream gets an empty dictionary, so the filters of the old content are not applied to
  // the new bytes.
  FStream = MakeRef<TdxPDFStream>(content, MakeRef<TdxPDFDictionary>());
  if (TdxPDFCommandList* commands = FCommands.exchange(nullptr)) commands->Release();
  // The new content is charged when it is parsed.
  if (TdxPDFDocumentRepository* repository = GetRepository())
    repository->ResolvedObjects().ReturnContent(std::exchange(FContentCharged, 0));
}

void TdxPDFXForm::ReleaseContent() {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  if (TdxPDFCommandList* commands = FCommands.exchange(nullptr)) commands->Release();
  FResources = nullptr;
}

bool TdxPDFXForm::ReleaseCommandsUnasked() {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  // Asking also clears the flag, so commands a drawing took survive one call and can go at the
  // next, unless a drawing took them again in between.
  if (std::exchange(FCommandsAsked, false)) return false;
  // Locks again on the same thread, which works only because the mutex is recursive.
  return ReleaseCommands();
}

bool TdxPDFXForm::ReleaseCommands() {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  TdxPDFCommandList* commands = Commands();
  // Changed commands exist nowhere else: parsing the stream again would bring back the old
  // content.
  if (!commands || commands->IsModified()) return false;
  // The pointer is cleared before the reference is given up, so a later Commands() cannot return a
  // list that is already gone.
  FCommands.store(nullptr, std::memory_order_release);
  commands->Release();
  // The exchange zeroes the charge as it is returned: of 4096 bytes charged, this call gives back
  // 4096 and a repeated one 0.
  if (TdxPDFDocumentRepository* repository = GetRepository())
    repository->ResolvedObjects().ReturnContent(std::exchange(FContentCharged, 0));
  return true;
}

void TdxPDFXForm::DoRead(TdxPDFDictionary* dictionary) {
  TdxPDFXObject::DoRead(dictionary);
  TdxPDFDocumentRepository* repository = GetRepository();
  auto* box = PDFCast<TdxPDFArray>(
      TdxPDFRepositoryObjects::Resolve(repository, dictionary->GetValue("BBox")));
  FBBox = box ? TdxPDFRectangle::Create(box) : TdxPDFRectangle();
  auto* matrix = PDFCast<TdxPDFArray>(
      TdxPDFRepositoryObjects::Resolve(repository, dictionary->GetValue("Matrix")));
  FMatrix = TdxPDFUtils::ArrayToMatrix(matrix);
  // Replaces whatever the conversion made of a null array with the default matrix.
  if (!matrix) FMatrix = TdxPDFTransformationMatrix::Create();
  FResources = TdxPDFRepositoryObjects::CreateResources(repository, dictionary);
}

TdxPDFTransformationMatrix TdxPDFXForm::GetTransformationMatrix(const TdxPDFRectangle& rect) const {
  // All four corners are transformed, since a rotating or skewing matrix can make any of them the
  // outermost; their bounds are then scaled and moved onto the rectangle.
  TdxPointF corners[] = {FMatrix.Transform(FBBox.BottomLeft()), FMatrix.Transform(FBBox.TopLeft()),
                         FMatrix.Transform(FBBox.TopRight()),
                         FMatrix.Transform(FBBox.BottomRight())};
  double x0 = corners[0].X, x1 = corners[0].X, y0 = corners[0].Y, y1 = corners[0].Y;
  for (const TdxPointF& p : corners) {
    x0 = std::min<double>(x0, p.X);
    x1 = std::max<double>(x1, p.X);
    y0 = std::min<double>(y0, p.Y);
    y1 = std::max<double>(y1, p.Y);
  }
  // These values leave an axis unchanged. They stay in force for a box without extent on that
  // axis, where the scale would divide by zero.
  double sx = 1, tx = 0, sy = 1, ty = 0;
  if (x1 - x0 != 0) {
    // For bounds from 10 to 60 and a rectangle from 100 to 200, sx is 100 / 50 = 2 and tx is 100 -
    // 10 * 2 = 80, so 10 lands on 100 and 60 on 200.
    sx = (static_cast<double>(rect.FRight) - rect.FLeft) / (x1 - x0);
    tx = rect.FLeft - x0 * sx;
  }
  if (y1 - y0 != 0) {
    sy = std::fabs(static_cast<double>(rect.FTop) - rect.FBottom) / (y1 - y0);
    ty = rect.FBottom - y0 * sy;
  }
  return TdxPDFTransformationMatrix::Create(sx, 0, 0, sy, tx, ty);
}

void TdxPDFXForm::Write(TdxPDFWriterHelper& helper, TdxPDFWriterDictionary& dictionary) {
  // The form's own values go in before the entries as read, which skip keys already present; a box
  // changed since reading thus wins over the one in the file.
  dictionary.Add("Type", MakeRef<TdxPDFName>("XObject"));
  dictionary.Add("Subtype", MakeRef<TdxPDFName>("Form"));
  dictionary.Add("BBox", TdxPDFUtils::RectToArray(FBBox.ToRectF(), false));
  dictionary.Add("FormType", MakeRef<TdxPDFInteger>(1));
  if (!FMatrix.IsNull() && !FMatrix.IsIdentity() && !FMatrix.Equals(TdxPDFTransformationMatrix()))
    dictionary.Add("Matrix", TdxPDFUtils::MatrixToArray(FMatrix));
  if (FResources) dictionary.AddReference("Resources", FResources.get());
  // Entries the form does not model yet (a transparency group, optional
  // content) go as they were read; the data is the form's own.
  if (FDictionary)
    for (const auto& [key, value] : FDictionary->Entries())
      if (!dictionary.Contains(key) && key != "Length" && key != "Filter" && key != "DecodeParms")
        dictionary.Add(key, value);
  // Taken under the lock: far content may let them go meanwhile.
  RefPtr<TdxPDFCommandList> commands;
  {
    // Held only while the reference is taken. The writing below runs without the lock, and the
    // reference alone keeps the list alive.
    std::lock_guard<std::recursive_mutex> lock(Lock());
    commands = Commands();
  }
  // Unchanged commands are saved as they were read: filters and encoded bytes.
  if (commands && !commands->KeepsSourceData(helper.Context()))
    commands->WriteTo(helper, dictionary, FResources.get());
  else
    TdxPDFWriterHelper::SetStreamAsRead(dictionary, FStream.get());
}
