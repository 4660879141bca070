/*
 * Turns a default appearance string into text settings and reusable command bytes. Parse walks the
 * parsed commands once, takes the font command out, copies spacing, scaling and colour values, and
 * writes the remaining known commands into FCommands. For "/Helv 12 Tf 0 g" the font size is 12
 * and FCommands keeps only the colour command.
 */
#include "pdf/content/field_text/field_text_state.h"

#include "pdf/base/writer/pdf_writer.h"
#include "pdf/content/command_factory.h"
#include "pdf/content/command_stream_parser.h"
#include "pdf/content/content_commands.h"
#include "pdf/document/repository/document_repository.h"
#include "pdf/document/resources/command_list.h"
#include "pdf/document/resources/resources.h"
#include "platform/stream.h"

TdxPDFFieldTextState::TdxPDFFieldTextState() = default;
TdxPDFFieldTextState::~TdxPDFFieldTextState() = default;
TdxPDFFieldTextState::TdxPDFFieldTextState(const TdxPDFFieldTextState&) = default;
TdxPDFFieldTextState& TdxPDFFieldTextState::operator=(const TdxPDFFieldTextState&) = default;

TdxPDFFieldTextState TdxPDFFieldTextState::Parse(const std::string& defaultAppearance,
                                                 TdxPDFResources* resources) {
  TdxPDFFieldTextState state;
  TdxPDFCommandList commands;
  // Without resources the string is still parsed, with a null repository.
  TdxPDFCommandStreamParser::Parse(resources ? resources->GetRepository() : nullptr,
                                   TBytes(defaultAppearance.begin(), defaultAppearance.end()),
                                   resources, commands);
  TMemoryStream stream;
  {
    // The inner block ends the writer's life before stream.Bytes() is read.
    TdxPDFWriter writer(&stream, false);
    for (const TdxPDFCustomCommandPtr& command : commands) {
      // An operator the content does not know would be written into every
      // appearance made from the string, where readers stop at it.
      if (dynamic_cast<TdxPDFUnknownCommand*>(command.get())) continue;
      const std::string name = command->GetName();
      // The font command is kept apart and not written, so FCommands alone does not select a font;
      // with several font commands the last one counts.
      if (auto* font = dynamic_cast<TdxPDFSetTextFontCommand*>(command.get())) {
        state.FFontCommand = font;
        state.FFontSize = font->FontSize();
        continue;
      }
      // These values are noted and their commands are still written below. Of the colour commands
      // only g, rg, k and sc set the font colour.
      if (auto* spacing = dynamic_cast<TdxPDFSetWordSpacingCommand*>(command.get()))
        state.FWordSpacing = spacing->Spacing();
      else if (auto* character = dynamic_cast<TdxPDFSetCharacterSpacingCommand*>(command.get()))
        state.FCharacterSpacing = character->Spacing();
      else if (auto* scaling = dynamic_cast<TdxPDFSetTextHorizontalScalingCommand*>(command.get()))
        state.FHorizontalScaling = scaling->Value();
      else if (auto* color = dynamic_cast<TdxPDFSetColorCommand*>(command.get());
               color && (name == "g" || name == "rg" || name == "k" || name == "sc"))
        state.FFontColor = TdxPDFColor::Create(color->Components());
      command->Write(writer, nullptr, resources);
    }
  }
  state.FCommands = stream.Bytes();
  return state;
}
