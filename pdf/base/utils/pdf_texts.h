#pragma once

#include <string>

// Identifiers of the engine's user texts.
inline constexpr const char* sdxPDFDocumentIncorrectPassword = "sdxPDFDocumentIncorrectPassword";
inline constexpr const char* sdxPDFDocumentInvalidFormatMessage =
    "sdxPDFDocumentInvalidFormatMessage";

// The current text of an identifier (an override when set), registering the engine's texts first.
std::string dxPDFGetText(const char* id);
// Registers the engine's texts with the resource-string repository; idempotent.
void dxPDFRegisterEngineTexts();
void dxPDFUnregisterEngineTexts();
