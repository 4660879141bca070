#pragma once
// The commands of qvpdf-tool, one file each, and what they share.
#include <string>
#include <vector>

#include "pdf/base/geometry/pdf_graphics_types.h"

class TdxPDFDocument;

// Every command takes the whole argument vector; argv[1] is its name.
int Info(int argc, char** argv);
int Save(int argc, char** argv);
int Objects(int argc, char** argv);
int Interpret(int argc, char** argv);
int Render(int argc, char** argv);
int Images(int argc, char** argv);
int Text(int argc, char** argv);
int Search(int argc, char** argv);
int JBIG2(int argc, char** argv);
int Outline(int argc, char** argv);
int Links(int argc, char** argv);
int Attachments(int argc, char** argv);
int Signatures(int argc, char** argv);
int Sign(int argc, char** argv);
int Form(int argc, char** argv);
// The form command's --export and --import (command_form_data.cpp); -1 when neither is given.
int FormData(int argc, char** argv);

// Prints the usage text to stderr; the exit status of a bad command line.
int Usage();

// "1.0" .. "1.7".
const char* VersionText(TdxPDFVersion version);

// Loads a file for a command: 0 when it loads; otherwise the engine's message
// goes to stderr and the result is 3 for a wrong or missing password, 1 for
// anything else. The password, when given, is offered once.
int LoadDocument(TdxPDFDocument& document, const std::string& fileName, const std::string& password,
                 bool hasPassword);
// The command line "FILE [--password PW]" read and the file loaded as
// LoadDocument does; a bad command line gives Usage's status.
int LoadDocumentArgument(int argc, char** argv, TdxPDFDocument& document, std::string& fileName);
// The same for the arguments after the command.
int LoadDocumentArgument(const std::vector<std::string>& arguments, TdxPDFDocument& document,
                         std::string& fileName);
// For a command of one document: its objects are given back with the process
// rather than freed one by one when the command returns (a tenth of `info` on
// a file of 60,000 objects). The sanitizers' builds free them.
void LeaveToProcessEnd(TdxPDFDocument& document);
