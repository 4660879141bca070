#include <openssl/crypto.h>

#include <cstdio>
#include <exception>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "pdf/document/document.h"
#include "pdf/document/model/page_tree.h"
#include "pdf/interactive/signature_options.h"
#include "platform/gp_image_handle.h"
#include "platform/stream.h"
#include "tools/qvpdf-tool/tool_commands.h"

namespace {

// Holds a secret and wipes it however the command ends.
struct TSecret {
  std::string Text;
  ~TSecret() { OPENSSL_cleanse(Text.data(), Text.size()); }
};

// The password: the first line of the file, or of standard input for "-".
bool ReadPassword(const std::string& fileName, TSecret& password) {
  try {
    if (fileName == "-") {
      // Through stdio: the iostreams would be set up at every command's start.
      for (int c; (c = std::getchar()) != EOF && c != '\n';) password.Text += static_cast<char>(c);
    } else {
      TBytes bytes = ReadFileBytes(fileName);
      password.Text.assign(bytes.begin(), bytes.end());
      OPENSSL_cleanse(bytes.data(), bytes.size());
      size_t end = password.Text.find_first_of("\r\n");
      if (end != std::string::npos) {
        OPENSSL_cleanse(password.Text.data() + end, password.Text.size() - end);
        password.Text.resize(end);
      }
    }
  } catch (const std::exception&) {
    return false;
  }
  if (!password.Text.empty() && password.Text.back() == '\r') password.Text.pop_back();
  return true;
}

bool ParseRect(const std::string& text, float (&values)[4]) {
  return std::sscanf(text.c_str(), "%f,%f,%f,%f", &values[0], &values[1], &values[2], &values[3]) ==
         4;
}

}  // namespace

// qvpdf-tool sign FILE --pfx P.pfx --password-file PWFILE --reason R --location L
// --contact C [--image PNG [--page N --rect x0,y0,x1,y1]] --out OUT: saves FILE
// signed (adbe.pkcs7.sha1) to OUT. The password is never taken from the command
// line. 0 signed; 1 the load, the certificate or the save failed (OUT is then
// untouched); 2 a bad command line.
int Sign(int argc, char** argv) {
  std::string fileName, pfx, passwordFile, reason, location, contact, image, rect, out;
  int page = 1;
  for (int i = 2; i < argc; ++i) {
    std::string argument = argv[i];
    auto value = [&](std::string& target) {
      if (i + 1 >= argc) return false;
      target = argv[++i];
      return true;
    };
    bool ok = true;
    if (argument == "--pfx")
      ok = value(pfx);
    else if (argument == "--password-file")
      ok = value(passwordFile);
    else if (argument == "--reason")
      ok = value(reason);
    else if (argument == "--location")
      ok = value(location);
    else if (argument == "--contact")
      ok = value(contact);
    else if (argument == "--image")
      ok = value(image);
    else if (argument == "--rect")
      ok = value(rect);
    else if (argument == "--out")
      ok = value(out);
    else if (argument == "--page" && i + 1 < argc)
      page = std::atoi(argv[++i]);
    else if (argument.rfind("--", 0) == 0 || !fileName.empty())
      ok = false;
    else
      fileName = argument;
    if (!ok) return Usage();
  }
  float bounds[4] = {0, 0, 0, 0};
  if (fileName.empty() || pfx.empty() || passwordFile.empty() || out.empty() ||
      (!rect.empty() && !ParseRect(rect, bounds)))
    return Usage();

  TSecret password;
  if (!ReadPassword(passwordFile, password)) {
    std::fprintf(stderr, "The password file \"%s\" cannot be read.\n", passwordFile.c_str());
    return 1;
  }
  TdxPDFDocument document;
  if (int status = LoadDocument(document, fileName, {}, false)) return status;
  LeaveToProcessEnd(document);
  try {
    TdxPDFSignatureFieldInfo request;
    request.LoadCertificate(pfx, password.Text);
    request.Reason = reason;
    request.Location = location;
    request.ContactInfo = contact;
    if (!image.empty()) {
      TdxPDFSignatureFieldAppearanceInfo& appearance = request.Appearance();
      appearance.Image = TdxGPImageHandle::LoadFromFile(image);
      appearance.Bounds.FPageIndex = page - 1;
      // The rectangle is given in PDF user space; the request takes it from the page's top.
      if (page >= 1 && page <= document.PageCount()) {
        const TdxRectF box = document.GetPageInfo(page - 1).FPage->Bounds();
        appearance.Bounds.FRect = TdxRectF(bounds[0] - box.Left, box.Top - bounds[3],
                                           bounds[2] - box.Left, box.Top - bounds[1]);
      }
    }
    TdxPDFSignatureOptions::Of(document).Enabled = true;
    TdxPDFSignatureOptions::Of(document).SetSignature(request);
    document.SaveToFile(out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
