#pragma once

#include <string>

class QWidget;

// The prompt an encrypted document's load shows; false when cancelled.
bool AskDocumentPassword(QWidget* owner, std::string& password);
