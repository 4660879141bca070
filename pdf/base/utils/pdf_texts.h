#pragma once

#include <string>

// Identifiers of the engine's user texts.
inline constexpr const char* sdxPDFDocumentIncorrectPassword = "sdxPDFDocumentIncorrectPassword";
inline constexpr const char* sdxPDFDocumentInvalidFormatMessage = "sdxPDFDocumentInvalidFormatMessage";

// Registers the engine's texts (once) and returns the current text of an identifier.
std::string dxPDFGetText(const char* id);
// Registers the engine's texts with the resource-string repository; idempotent.
void dxPDFRegisterEngineTexts();
void dxPDFUnregisterEngineTexts();
