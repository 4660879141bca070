/*
 * Holds what the commands share: the usage text, the names of the PDF versions, and the path from
 * a command line to a loaded document. The argv form of LoadDocumentArgument strips the program
 * and command names and passes the rest to the vector form, which picks out the file name and
 * password and calls LoadDocument. Failures come back as exit statuses, with the message already
 * on stderr, so a caller can return a nonzero result as it is. LeaveToProcessEnd is separate from
 * that path and affects how a loaded document is given up.
 */
#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>

#include "pdf/base/utils/pdf_exceptions.h"
#include "pdf/base/utils/pdf_texts.h"
#include "pdf/document/document.h"
#include "tools/qvpdf-tool/tool_commands.h"

int Usage() {
  // fputs takes the text as it stands, with no format characters to escape. The adjacent literals
  // join into one string, so each line must carry its own \n; the \\n in the form entry prints as
  // a backslash and an n.
  std::fputs(
      "usage: qvpdf-tool --version\n"
      "       qvpdf-tool info FILE [--password PW]\n"
      "         prints the version, page count, encryption, page sizes and rotations as JSON\n"
      "       qvpdf-tool save IN OUT [--password PW]\n"
      "         loads IN and saves it to OUT as a new file (OUT is replaced only when complete)\n"
      "       qvpdf-tool objects FILE... [--password PW] [--max-decoded BYTES] [--list]\n"
      "         loads each file through the document repository and fetches every object;\n"
      "         --list prints each object's number and kind\n"
      "       qvpdf-tool interpret FILE... [--threads N] [--churn] [--render]\n"
      "         runs every page's content through the interpreter (--render: renders it at low\n"
      "         resolution) on N threads; --churn loads and closes the files on another thread\n"
      "         meanwhile\n"
      "       qvpdf-tool render FILE [--password PW] [--page N] [--dpi D] [--format png|ppm|tiff]\n"
      "                         [--threads T] [--classify] [--details] [--no-annotations]\n"
      "                         [--out PREFIX]\n"
      "         draws each page (or page N, from 1) at D dots per inch (72) into PREFIX<N>.<ext>,\n"
      "         with its annotations unless --no-annotations,\n"
      "         T pages at a time (the number of cores); --classify first prints each page's\n"
      "         number and what its content draws (vector, text, image, shading, pattern, ...);\n"
      "         --details adds fonts, image filters, shading types, clipping and thin strokes\n"
      "       qvpdf-tool images FILE [--password PW] [--page N] [--no-masks] --out PREFIX\n"
      "         decodes every image each page draws to PREFIX-PAGE-INDEX.pgm/.ppm/.png\n"
      "       qvpdf-tool text FILE [--password PW] [--page N] [--no-annotations]\n"
      "         prints the recognized text of each page (or page N) in UTF-8, pages separated\n"
      "         by a form feed, with the text of its annotations unless --no-annotations\n"
      "       qvpdf-tool search FILE PHRASE [--password PW] [--case] [--whole] [--backward]\n"
      "         prints each match as its page number, a tab and the matched text; exit 2 when\n"
      "         nothing is found\n"
      "       qvpdf-tool jbig2 PAGE [GLOBALS] --size W H [--out FILE.pbm] [--repeat N]\n"
      "         decodes an embedded JBIG2 stream and its globals at the image's size (N times)\n"
      "       qvpdf-tool outline FILE [--password PW]\n"
      "         prints the bookmark tree: one item a line, indented by depth, its title, a tab\n"
      "         and its target (page N KIND, uri U, named N, remote FILE, action KIND or -)\n"
      "       qvpdf-tool links FILE [--password PW] [--page N]\n"
      "         prints each link: page, tab, rectangle (left bottom right top), tab, target\n"
      "       qvpdf-tool attachments FILE [--password PW] [--extract DIR]\n"
      "         prints each attachment's safe file name, size and description, tab-separated\n"
      "         (the size declared, else counted; - and an error for a file that does not\n"
      "         decode); --extract writes them into DIR as new files (never replacing one)\n"
      "       qvpdf-tool signatures FILE [--password PW]\n"
      "         lists each signature: field, signer, time, sub-filter, byte ranges and whether\n"
      "         they cover the whole file but the signature value (nothing is verified)\n"
      "       qvpdf-tool sign FILE --pfx P.pfx --password-file PWFILE --reason R --location L\n"
      "                       --contact C [--image PNG [--page N] [--rect x0,y0,x1,y1]] --out OUT\n"
      "         saves FILE signed with the PFX file's certificate (SHA-1, adbe.pkcs7.sha1) to\n"
      "         OUT; the password is the first line of PWFILE (- reads standard input); the\n"
      "         image shows on page N (1) in the rectangle given in PDF points\n"
      "       qvpdf-tool form FILE [--password PW] [--set NAME=VALUE]... [--reset]\n"
      "                       [--flatten [NAME]] [--out OUT]\n"
      "         lists the form's fields: full name, kind, value, flags (hex) and page (0: none),\n"
      "         tab-separated; with --set (\\n in VALUE: a line break), --reset or --flatten\n"
      "         (the whole form or field NAME) the changed document is saved to OUT; a name or\n"
      "         value the form refuses ends with its message, status 1 and nothing written\n"
      "       qvpdf-tool form FILE [--password PW] --export DATA\n"
      "       qvpdf-tool form FILE [--password PW] --import DATA --out OUT\n"
      "         writes the field values to DATA (.fdf, .xfd: XFDF, .xml, else text), or reads\n"
      "         DATA (its format from its content) into the fields and saves OUT; a file that\n"
      "         fails to read ends with its message, status 1 and nothing written\n",
      stderr);
  // The text above also gives 2 as the status of a search without a match, so the number alone
  // does not tell the two cases apart.
  return 2;
}

// The enumerator is the index into the table, without a range check: value 4 gives "1.4". The enum
// must therefore count from 0 in the table's order, and a new version needs its text at the
// matching place. The result points to static literals and must not be freed.
const char* VersionText(TdxPDFVersion version) {
  static const char* const kTexts[] = {"1.0", "1.1", "1.2", "1.3", "1.4", "1.5", "1.6", "1.7"};
  return kTexts[version];
}

int LoadDocument(TdxPDFDocument& document, const std::string& fileName, const std::string& password,
                 bool hasPassword) {
  // The password is given once: a second question is refused.
  document.OnGetPassword = [answered = !hasPassword, password](TdxPDFCustomEncryptionAlgorithm*,
                                                               std::string& text) mutable {
    // Without a password, answered starts out true, so even the first question is refused. The
    // lambda is mutable because it changes its own copy of the flag, and it holds the password by
    // value because the document can keep the callback after this call returns.
    if (answered) return false;
    answered = true;
    text = password;
    return true;
  };
  try {
    document.LoadFromFile(fileName);
  } catch (const EdxPDFEncryptionException& e) {
    std::fprintf(stderr, "%s\n", e.what());
    // Status 3 depends on the message being exactly the incorrect-password text; another
    // encryption error gives 1. Wrapping what() in a string makes this a comparison of contents
    // and not of pointers.
    return std::string(e.what()) == dxPDFGetText(sdxPDFDocumentIncorrectPassword) ? 3 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}

// The min keeps the start of the range from passing its end: with argc 1 both are argv + 1, the
// vector is empty and the result is Usage's status. With "qvpdf-tool info a.pdf" argc is 3 and the
// vector holds just "a.pdf".
int LoadDocumentArgument(int argc, char** argv, TdxPDFDocument& document, std::string& fileName) {
  return LoadDocumentArgument(std::vector<std::string>(argv + std::min(argc, 2), argv + argc),
                              document, fileName);
}

// fileName must be empty on entry, because a name already in it counts as the first file and makes
// the next one an error.
int LoadDocumentArgument(const std::vector<std::string>& arguments, TdxPDFDocument& document,
                         std::string& fileName) {
  std::string password;
  bool hasPassword = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // The value is taken without a look at it, so a password may itself begin with "--". A
    // --password at the very end has no value, fails this test and falls into the option branch
    // below, which ends in Usage. When it is given twice, the later one counts.
    if (argument == "--password" && i + 1 < arguments.size()) {
      password = arguments[++i];
      hasPassword = true;
    } else if (argument.rfind("--", 0) == 0 || !fileName.empty()) {
      return Usage();
    } else {
      fileName = argument;
    }
  }
  // Reached with no name at all, and also when the name given was an empty string.
  if (fileName.empty()) return Usage();
  return LoadDocument(document, fileName, password, hasPassword);
}

// In a build with either sanitizer macro the body is empty and the parameter has no use, hence
// maybe_unused.
void LeaveToProcessEnd([[maybe_unused]] TdxPDFDocument& document) {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  document.LeaveObjectsToProcessEnd();
#endif
}
