/*
 * Reads PDF syntax into the library's object classes and builds a small plain document to test
 * with. A recursive-descent parser does the reading: ParseObject runs it on a piece of text, while
 * ReadFile starts at the end of the file, follows startxref to the cross-reference table and gives
 * each listed object a parser of its own at its offset. The result holds the trailer, the ID and a
 * map from object number to value, generation and raw stream bytes. Syntax the parser cannot
 * accept ends in an exception, so a test stops there.
 */
#include "tests/pdf/base/security/mini_pdf.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_reference.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"

namespace MiniPdf {

namespace {

bool IsWhite(char c) {
  return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32;
}
// strchr also finds the terminating zero, so NUL counts as a delimiter; callers test IsWhite
// alongside, which covers NUL already.
bool IsDelimiter(char c) {
  return std::strchr("()<>[]{}/%", c) != nullptr;
}

class TParser {
 public:
  TParser(const std::string& text, size_t position) : FText(text), FPos(position) {}

  size_t Position() const { return FPos; }

  // A comment is skipped up to its line end, which the next pass then takes as white space.
  void SkipWhite() {
    while (FPos < FText.size()) {
      if (FText[FPos] == '%') {
        while (FPos < FText.size() && FText[FPos] != '\n' && FText[FPos] != '\r') ++FPos;
      } else if (IsWhite(FText[FPos])) {
        ++FPos;
      } else {
        break;
      }
    }
  }

  // Gives an empty string at a delimiter or at the end of the text; the number conversions of the
  // callers throw on that.
  std::string Token() {
    SkipWhite();
    size_t start = FPos;
    while (FPos < FText.size() && !IsWhite(FText[FPos]) && !IsDelimiter(FText[FPos])) ++FPos;
    return FText.substr(start, FPos - start);
  }

  // Moves past white space even when the text does not match, but leaves the match itself unread.
  // It compares a prefix only, not a whole token.
  bool Peek(const char* text) {
    SkipWhite();
    return FText.compare(FPos, std::strlen(text), text) == 0;
  }

  void Expect(const char* text) {
    if (!Peek(text)) throw std::runtime_error(std::string("expected ") + text);
    FPos += std::strlen(text);
  }

  RefPtr<TdxPDFBase> Object() {
    SkipWhite();
    if (FPos >= FText.size()) throw std::runtime_error("unexpected end");
    char c = FText[FPos];
    // Must come before the test for a single '<', or a dictionary would be read as a hexadecimal
    // string.
    if (Peek("<<")) return Dictionary();
    if (c == '<') return HexString();
    if (c == '(') return LiteralString();
    if (c == '/') {
      ++FPos;
      std::string name;
      while (FPos < FText.size() && !IsWhite(FText[FPos]) && !IsDelimiter(FText[FPos])) {
        // "#" and two hexadecimal digits stand for one byte: "/A#20B" gives the name "A B". A "#"
        // too near the end of the text is kept as it is.
        if (FText[FPos] == '#' && FPos + 2 < FText.size()) {
          name.push_back(static_cast<char>(std::stoi(FText.substr(FPos + 1, 2), nullptr, 16)));
          FPos += 3;
        } else {
          name.push_back(FText[FPos++]);
        }
      }
      return MakeRef<TdxPDFName>(name);
    }
    if (c == '[') {
      ++FPos;
      // Elements are parsed recursively until "]". If it is missing, Object throws at the end of
      // the text, so the loop cannot run on.
      auto array = MakeRef<TdxPDFArray>();
      while (!Peek("]")) array->Add(Object());
      ++FPos;
      return array;
    }
    std::string token = Token();
    if (token == "true" || token == "false") return MakeRef<TdxPDFBoolean>(token == "true");
    if (token == "null") return MakeRef<TdxPDFNull>();
    if (token.find('.') != std::string::npos) return MakeRef<TdxPDFDouble>(std::stod(token));
    int64_t value = std::stoll(token);
    // "N G R" is a reference.
    size_t saved = FPos;
    std::string second = Token();
    if (!second.empty() && second.find_first_not_of("0123456789") == std::string::npos &&
        Token() == "R")
      return MakeRef<TdxPDFReference>(static_cast<int32_t>(value), std::stoi(second));
    FPos = saved;
    return MakeRef<TdxPDFInteger>(value);
  }

 private:
  RefPtr<TdxPDFBase> Dictionary() {
    Expect("<<");
    auto dictionary = MakeRef<TdxPDFDictionary>();
    while (!Peek(">>")) {
      // Keys go through Object as well, so escapes in names are resolved, and key keeps the name
      // alive until the value has been parsed and added.
      auto key = Object();
      auto* name = PDFCast<TdxPDFName>(key.get());
      if (!name) throw std::runtime_error("dictionary key is not a name");
      dictionary->Add(name->Value(), Object());
    }
    FPos += 2;
    return dictionary;
  }

  RefPtr<TdxPDFBase> HexString() {
    ++FPos;
    std::string digits;
    while (FPos < FText.size() && FText[FPos] != '>') {
      if (!IsWhite(FText[FPos])) digits.push_back(FText[FPos]);
      ++FPos;
    }
    ++FPos;
    // A missing last digit counts as 0: "<ABC>" gives the bytes AB and C0.
    if (digits.size() % 2) digits.push_back('0');
    std::string bytes;
    for (size_t i = 0; i < digits.size(); i += 2)
      bytes.push_back(static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return MakeRef<TdxPDFString>(bytes);
  }

  RefPtr<TdxPDFBase> LiteralString() {
    ++FPos;
    std::string bytes;
    // Nested parentheses belong to the string: "(a(b)c)" gives "a(b)c", and only the one that
    // brings depth to 0 ends it.
    int depth = 1;
    while (FPos < FText.size()) {
      char c = FText[FPos++];
      if (c == '\\') {
        char e = FText[FPos++];
        switch (e) {
          case 'n':
            bytes.push_back('\n');
            break;
          case 'r':
            bytes.push_back('\r');
            break;
          case 't':
            bytes.push_back('\t');
            break;
          case 'b':
            bytes.push_back('\b');
            break;
          case 'f':
            bytes.push_back('\f');
            break;
          case '\r':
            // A backslash before a line end joins the lines; CR LF counts as one line end.
            if (FPos < FText.size() && FText[FPos] == '\n') ++FPos;
            break;
          case '\n':
            break;
          default:
            // Up to three octal digits make one byte: in "\0534" the value goes 0, 5, 43, which is
            // '+', and the 4 stays an ordinary character.
            if (e >= '0' && e <= '7') {
              int value = e - '0';
              for (int i = 0;
                   i < 2 && FPos < FText.size() && FText[FPos] >= '0' && FText[FPos] <= '7'; ++i)
                value = value * 8 + (FText[FPos++] - '0');
              bytes.push_back(static_cast<char>(value));
            } else {
              bytes.push_back(e);
            }
        }
      } else if (c == '(') {
        ++depth;
        bytes.push_back(c);
      } else if (c == ')') {
        if (--depth == 0) break;
        bytes.push_back(c);
      } else {
        bytes.push_back(c);
      }
    }
    return MakeRef<TdxPDFString>(bytes);
  }

  // Held by reference, so the text must outlive the parser.
  const std::string& FText;
  size_t FPos;
};

}  // namespace

// Reads the first object only; text after it is ignored.
RefPtr<TdxPDFBase> ParseObject(const std::string& text) {
  TParser parser(text, 0);
  return parser.Object();
}

TdxPDFDocumentID ReadID(const TdxPDFDictionary* trailer) {
  TdxPDFDocumentID id;
  auto* array = PDFCast<TdxPDFArray>(trailer ? trailer->GetObject("ID") : nullptr);
  // Without two elements both parts keep their defaults; further down, an element that is not a
  // string leaves just its own part so.
  if (!array || array->Count() < 2) return id;
  if (auto* first = PDFCast<TdxPDFString>(array->GetElement(0))) id.First = ToBytes(first->Value());
  if (auto* second = PDFCast<TdxPDFString>(array->GetElement(1)))
    id.Second = ToBytes(second->Value());
  return id;
}

int32_t TFile::Reference(const char* key) const {
  auto* reference = PDFCast<TdxPDFReference>(Trailer ? Trailer->GetObject(key) : nullptr);
  return reference ? reference->Number() : 0;
}

// The pointer belongs to the map in this TFile and must not be used after it is gone.
const TdxPDFDictionary* TFile::Dictionary(int32_t number) const {
  auto it = Objects.find(number);
  return it == Objects.end() ? nullptr : PDFCast<TdxPDFDictionary>(it->second.Value.get());
}

TFile ReadFile(const TBytes& data) {
  std::string text = BytesToString(data);
  // The last startxref counts, as updates are appended to a PDF. Only the table it points to is
  // read; a /Prev entry is not followed.
  size_t startxref = text.rfind("startxref");
  if (startxref == std::string::npos) throw std::runtime_error("no startxref");
  TParser tail(text, startxref + 9);
  size_t xref = std::stoul(tail.Token());
  TParser parser(text, xref);
  parser.Expect("xref");
  std::map<int32_t, std::pair<size_t, int32_t>> offsets;
  while (!parser.Peek("trailer")) {
    // A section starts with its first number and its count: "0 6" covers objects 0 to 5. Free
    // entries are read too, to keep the tokens in step, but not stored.
    int32_t first = std::stoi(parser.Token());
    int32_t count = std::stoi(parser.Token());
    for (int32_t i = 0; i < count; ++i) {
      size_t offset = std::stoul(parser.Token());
      int32_t generation = std::stoi(parser.Token());
      if (parser.Token() == "n") offsets[first + i] = {offset, generation};
    }
  }
  parser.Expect("trailer");
  TFile file;
  // The new RefPtr takes hold of the object within this statement, before the temporary returned
  // by Object is released.
  file.Trailer = RefPtr<TdxPDFDictionary>(PDFCast<TdxPDFDictionary>(parser.Object().get()));
  file.ID = ReadID(file.Trailer.get());
  for (const auto& [number, entry] : offsets) {
    TParser object(text, entry.first);
    object.Token();  // number
    object.Token();  // generation
    object.Expect("obj");
    TObject result;
    result.Generation = entry.second;
    result.Value = object.Object();
    if (object.Peek("stream")) {
      object.Expect("stream");
      // Taken right after the keyword, and only one line end is skipped: SkipWhite would also eat
      // data bytes that look like white space.
      size_t start = object.Position();
      if (text[start] == '\r') ++start;
      if (text[start] == '\n') ++start;
      auto* dictionary = PDFCast<TdxPDFDictionary>(result.Value.get());
      auto* length = PDFCast<TdxPDFInteger>(dictionary ? dictionary->GetObject("Length") : nullptr);
      // An indirect /Length is a reference, not an integer, so the cast fails and reading stops
      // here.
      if (!length) throw std::runtime_error("stream without a direct /Length");
      // Copied from data with an offset found in text, so both must match byte for byte.
      result.StreamData.assign(
          data.begin() + static_cast<long>(start),
          data.begin() + static_cast<long>(start + static_cast<size_t>(length->Value())));
    }
    file.Objects[number] = std::move(result);
  }
  return file;
}

int Run(const std::string& command, std::string* output) {
  TestProcess::TResult run = TestProcess::Run(command);
  if (output) *output = run.Out;
  return run.Status;
}

TTempDir::TTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qv-security-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so pattern holds the real path only after the
  // call.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  FPath = pattern;
}

TTempDir::~TTempDir() {
  std::error_code ec;
  // The error_code form reports a failed removal through ec, where the other form would throw out
  // of the destructor.
  std::filesystem::remove_all(FPath, ec);
}

// Goes into a literal string without escaping, so its parentheses must balance and it must hold no
// backslash.
const char* const kTitle = "Secret Title";
const char* const kContent = "BT /F1 12 Tf 10 10 Td (Hello stream) Tj ET";

TBytes PlainDocument() {
  // The place in this list sets the object number, index 0 being object 1. The references "2 0 R"
  // to "5 0 R" here and in the trailer depend on this order.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
      "<< /Length " + std::to_string(std::strlen(kContent)) + " >>\nstream\n" + kContent +
          "\nendstream",
      std::string("<< /Title (") + kTitle + ") /Producer (qv test) >>",
  };
  std::string out = "%PDF-1.7\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // Must be noted before the object is appended, as the table needs the offset of its first
    // byte.
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char line[32];
    // A table entry has to be exactly 20 bytes: 10 digits, a space, 5 digits, a space, "n", a
    // space and the line feed.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R /Info 5 0 R /ID [<0123456789abcdef0123456789abcdef> "
         "<0123456789abcdef0123456789abcdef>] "
         ">>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return ToBytes(out);
}

}  // namespace MiniPdf
