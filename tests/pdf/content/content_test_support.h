#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pdf/base/objects/pdf_base.h"
#include "pdf/content/command_interpreter_base.h"
#include "pdf/document/resources/command_list.h"
#include "platform/bytes.h"

class TdxPDFCustomRepository;
class TdxPDFResources;

namespace ContentTest {

// The commands of the content text, read as a page's content is read.
TdxPDFCommandListPtr Parse(std::string_view content, TdxPDFResources* resources = nullptr,
                           TdxPDFCustomRepository* repository = nullptr);
// The commands written again (not the kept source bytes).
std::string Serialize(const TdxPDFCommandList& list);
// One line per command: its operator and fields; groups indent their commands.
std::string Describe(const TdxPDFCommandList& list);
std::string Describe(const TdxPDFCustomCommand& command);
std::string Point(TdxPointF point);
// One object in PDF syntax (a stream included), read with the repository.
RefPtr<TdxPDFBase> ParseObject(std::string_view text, TdxPDFCustomRepository* repository = nullptr);
// The object stored under the number, as a file's object would be.
void AddObject(TdxPDFCustomRepository& repository, int32_t number, std::string_view text);

}  // namespace ContentTest

// An interpreter that draws nothing and records what a device would be asked to do.
class TRecordingInterpreter : public TdxPDFCustomCommandInterpreter {
 public:
  std::vector<std::string> FCalls;
  // Recorded with the current path's shape where it matters.
  void FillPaths(bool nonzero) override;
  void StrokePaths() override;
  void IntersectClip() override;
  void DrawImage(TdxPDFDocumentImage* image) override;
  void DrawShading(TdxPDFCustomShading* shading) override;
  void DrawForm(TdxPDFXForm* form) override;
  void DrawString(const TdxPDFStringData& data) override;
  void SaveGraphicsState() override;
  void RestoreGraphicsState() override;
  void ExecuteUnknownCommand(const std::string& name) override;
  std::string Joined() const;

 private:
  std::string PathText() const;
};
