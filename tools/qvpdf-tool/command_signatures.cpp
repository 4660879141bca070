/*
 * Lists a document's signature fields as text on standard output. The command loads the document,
 * then reads the same file again as raw bytes, because the coverage check looks at what really
 * stands between the two signed ranges. It prints one block per field. A field without a signature
 * is reported and passed over, and an exception ends the listing with exit code 1.
 */
#include <cstdio>
#include <ctime>
#include <exception>
#include <string>

#include "pdf/document/document.h"
#include "pdf/interactive/signature_options.h"
#include "pdf/interactive/x509_signer.h"
#include "platform/stream.h"
#include "tools/qvpdf-tool/tool_commands.h"

namespace {

std::string TimeText(const TdxPDFDateTime& time) {
  if (time.IsNull()) return "-";
  // The time is moved to offset 0 before it is split into fields, which makes the fixed UTC suffix
  // true. With a four-digit year the text takes 23 characters of the 32-byte buffer.
  TdxPDFDateTime::TClock clock = time.WithOffset(0).Clock();
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d UTC", clock.Year, clock.Month,
                clock.Day, clock.Hour, clock.Minute, clock.Second);
  return text;
}

bool IsHexOrBlank(uint8_t c) {
  // Besides the hexadecimal digits these are the six white-space characters of PDF syntax, the
  // zero byte included.
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') || c == 0 ||
         c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f';
}

// Two ranges from the first byte to the last, and between them only the
// signature value as a hexadecimal string.
bool CoversAllButContents(const TdxPDFSignatureByteRanges& ranges, const TBytes& file) {
  if (ranges.size() != 2 || ranges[0].FStart != 0) return false;
  // In a file of 1000 bytes, ranges 0+400 and 600+400 leave the gap 400 to 599: '<' must stand at
  // 400, '>' at 599, and the loop checks 401 to 598.
  const int64_t gapStart = ranges[0].FLength, gapEnd = ranges[1].FStart;
  const int64_t size = static_cast<int64_t>(file.size());
  // The gap needs at least two bytes for its delimiters. The second range must end exactly at the
  // last byte, so data appended after signing gives false.
  if (gapEnd <= gapStart + 1 || gapEnd > size || ranges[1].FLength != size - gapEnd) return false;
  if (file[static_cast<size_t>(gapStart)] != '<' || file[static_cast<size_t>(gapEnd - 1)] != '>')
    return false;
  for (int64_t i = gapStart + 1; i < gapEnd - 1; ++i)
    if (!IsHexOrBlank(file[static_cast<size_t>(i)])) return false;
  return true;
}

}  // namespace

// qvpdf-tool signatures FILE [--password PW]: every signature field, its
// signer, time, sub-filter and byte ranges; nothing is verified.
int Signatures(int argc, char** argv) {
  std::string fileName;
  TdxPDFDocument document;
  if (int status = LoadDocumentArgument(argc, argv, document, fileName)) return status;
  LeaveToProcessEnd(document);
  try {
    const TBytes file = ReadFileBytes(fileName);
    TdxPDFSignatureOptions& options = TdxPDFSignatureOptions::Of(document);
    const int count = options.EmbeddedSignatureCount();
    for (int i = 0; i < count; ++i) {
      const TdxPDFSignatureFieldInfo& info = options.EmbeddedSignatures(i);
      const TdxPDFInteractiveFormSignatureField* field = info.Field();
      const TdxPDFSignature* signature = field ? field->Signature() : nullptr;
      std::printf("Signature #%d\n", i + 1);
      std::printf("  Field: %s\n", field ? field->FullName().c_str() : "");
      if (!signature) {
        std::printf("  Not signed\n");
        continue;
      }
      const TdxX509Certificate signer = MessageSignerCertificate(signature->Content());
      std::printf("  Signer: %s\n", signer.IsEmpty() ? "-" : signer.IssuedTo().c_str());
      std::printf("  Signer subject: %s\n", signer.IsEmpty() ? "-" : signer.Subject().c_str());
      std::printf("  Time: %s\n", TimeText(signature->SignTime()).c_str());
      std::printf("  Sub-filter: %s\n", signature->SubFilter().c_str());
      std::string ranges;
      for (const TdxPDFSignatureByteRange& range : signature->ByteRanges()) {
        if (!ranges.empty()) ranges += ", ";
        ranges += '[';
        ranges += std::to_string(range.FStart);
        ranges += " - ";
        // The end is exclusive: start 600 with length 400 prints as [600 - 1000].
        ranges += std::to_string(range.FStart + range.FLength);
        ranges += ']';
      }
      std::printf("  Byte ranges: %s\n", ranges.empty() ? "-" : ranges.c_str());
      std::printf("  Covers the whole file but the contents: %s\n",
                  CoversAllButContents(signature->ByteRanges(), file) ? "yes" : "no");
    }
    if (count == 0) std::printf("No signatures\n");
  } catch (const std::exception& e) {
    // Blocks printed before the exception stay on standard output.
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
