// Reading a Type 1 program through the PostScript interpreter.
#include <algorithm>

#include "fontfile/font_number_format.h"
#include "fontfile/type1_eexec_cipher.h"
#include "fontfile/type1_font_program.h"
#include "pdf/base/objects/pdf_array.h"
#include "pdf/base/objects/pdf_string.h"
#include "pdf/base/objects/pdf_value.h"
#include "pdf/base/utils/pdf_utils.h"
#include "pdf/postscript/postscript_interpreter.h"

namespace {
// Gives null for a PostScript object that is not also a PDF object, so callers can test the
// result.
TdxPDFBase* AsPDFObject(TdxPDFReferencedObject* object) {
  return dynamic_cast<TdxPDFBase*>(object);
}

bool IsNumber(TdxPDFReferencedObject* object) {
  return PostScriptIsNumber(object);
}

double NumberOr(TdxPDFReferencedObject* object, double fallback) {
  return IsNumber(object) ? PostScriptNumericValue(object) : fallback;
}

// A value that PostScriptIsInteger rejects takes the fallback; it is not rounded.
int64_t IntegerOr(TdxPDFReferencedObject* object, int64_t fallback) {
  return PostScriptIsInteger(object) ? static_cast<int64_t>(PostScriptNumericValue(object))
                                     : fallback;
}

std::string Text(TdxPDFReferencedObject* object) {
  return TdxPDFUtils::ConvertToStr(AsPDFObject(object));
}

// Numbers, names and arrays of them as PostScript text; false for anything else.
bool AppendPostScriptValue(TdxPDFReferencedObject* object, std::string& text, int depth) {
  // Numbers are tested first, then names, and whatever is left must be an array. Up to eight
  // decimals are asked for, so that small design and weight values survive the trip through text.
  if (PostScriptIsNumber(object)) {
    text += TdxFontNumberFormat::FloatToStrWithPoint(PostScriptNumericValue(object), 8);
    return true;
  }
  if (auto* name = dynamic_cast<TdxPDFName*>(object)) {
    // One name that could not be read back as a single token rejects the whole value, not just
    // that element.
    if (!TdxPostScriptText::IsRegularName(name->Value())) return false;
    text += "/" + name->Value();
    return true;
  }
  auto* array = dynamic_cast<TdxPDFArray*>(object);
  // The outermost array has depth 0, so four nested levels are accepted and a fifth is refused.
  // This also bounds the recursion on an array that contains itself.
  if (!array || depth >= 4) return false;
  text += '[';
  for (int i = 0; i < array->Count(); ++i) {
    if (i > 0) text += ' ';
    // On failure the text already holds the part written so far, so the caller must discard it. On
    // success a nested array comes out like "[[0 0] [1 0]]".
    if (!AppendPostScriptValue(array->GetElement(i), text, depth + 1)) return false;
  }
  text += ']';
  return true;
}

// The multiple master entries, from the font dictionary or its FontInfo; the first one read wins.
void ReadBlendEntries(std::vector<std::pair<std::string, std::string>>& entries,
                      const TdxPDFPostScriptDictionary& dictionary) {
  static const char* const keys[] = {"BlendDesignPositions", "BlendDesignMap", "BlendAxisTypes",
                                     "DesignVector", "WeightVector"};
  for (const char* key : keys) {
    TdxPDFReferencedObject* value = dictionary.GetObject(key);
    std::string text;
    // The text is local to each key, so a value that fails halfway leaves nothing behind in the
    // entries.
    if (!value || !AppendPostScriptValue(value, text, 0)) continue;
    auto known = std::find_if(entries.begin(), entries.end(),
                              [&](const auto& entry) { return entry.first == key; });
    // Read passes FontInfo before the font dictionary itself, so when both hold the same key the
    // FontInfo value is the one kept.
    if (known == entries.end()) entries.emplace_back(key, std::move(text));
  }
}

void ReadFontInfo(TdxPDFType1FontClassicFontInfo& info,
                  const TdxPDFPostScriptDictionary& dictionary) {
  // Set before the loop so that a dictionary without FSType can be told from one that states a
  // value. The other fields keep what the constructor gave them when their key is absent.
  info.FSType = dxPDFUndefinedNumber;
  for (int i = 0; i < dictionary.Count(); ++i) {
    const std::string& key = dictionary.GetItem(i)->Key();
    TdxPDFReferencedObject* value = dictionary.GetItem(i)->Value();
    // Called only in the numeric branches, so text entries are never tested as numbers. A value of
    // the wrong type becomes dxPDFUndefinedNumber.
    auto number = [&] { return NumberOr(value, dxPDFUndefinedNumber); };
    // Keys are compared exactly, case included, and unknown ones are skipped.
    if (key == "version")
      info.Version = Text(value);
    else if (key == "Notice")
      info.Notice = Text(value);
    else if (key == "Copyright")
      info.Copyright = Text(value);
    else if (key == "FamilyName")
      info.FamilyName = Text(value);
    else if (key == "FullName")
      info.FullName = Text(value);
    else if (key == "BaseFontName")
      info.BaseFontName = Text(value);
    else if (key == "Weight")
      info.Weight = Text(value);
    else if (key == "ItalicAngle")
      info.ItalicAngle = number();
    else if (key == "UnderlinePosition")
      info.UnderlinePosition = number();
    else if (key == "UnderlineThickness")
      info.UnderlineThickness = number();
    else if (key == "em")
      info.Em = number();
    else if (key == "ascent")
      info.Ascent = number();
    else if (key == "descent")
      info.Descent = number();
    else if (key == "FSType")
      info.FSType = static_cast<int32_t>(IntegerOr(value, dxPDFUndefinedNumber));
    else if (key == "isFixedPitch")
      info.IsFixedPitch = TdxPDFUtils::ConvertToBoolean(AsPDFObject(value), info.IsFixedPitch);
  }
}
}  // namespace

// Entries are handled in dictionary order, and a missing key leaves its field untouched. A fresh
// object therefore keeps its initial values, such as 255 for the font type and the default matrix.
void TdxPDFType1FontClassicFontProgram::Read(const TdxPDFPostScriptDictionary& dictionary) {
  for (int i = 0; i < dictionary.Count(); ++i) {
    const std::string& key = dictionary.GetItem(i)->Key();
    TdxPDFReferencedObject* value = dictionary.GetItem(i)->Value();
    if (key == "FontInfo") {
      // A FontInfo that is not a dictionary leaves FFontInfo as it was, and ToPostScript copes
      // with it being null.
      if (auto* info = dynamic_cast<TdxPDFPostScriptDictionary*>(value)) {
        auto fontInfo = std::make_unique<TdxPDFType1FontClassicFontInfo>();
        ReadFontInfo(*fontInfo, *info);
        FFontInfo = std::move(fontInfo);
        ReadBlendEntries(FBlendEntries, *info);
      }
    } else if (key == "Encoding") {
      // Cleared before the type check, so an Encoding that is not an array gives an empty list
      // rather than old names.
      FEncoding.clear();
      if (auto* array = dynamic_cast<TdxPDFArray*>(value))
        for (int64_t j = 0; j < array->Count(); ++j) {
          TdxPDFBase* element = array->GetElement(static_cast<int>(j));
          // An empty slot must still take a place, because the index in FEncoding is the character
          // code.
          if (!element)
            FEncoding.push_back(".notdef");
          else if (auto* name = dynamic_cast<TdxPDFString*>(element))
            FEncoding.push_back(name->Value());
        }
    } else if (key == "FontType") {
      FFontType = static_cast<uint8_t>(IntegerOr(value, 255));
    } else if (key == "PaintType") {
      FPaintType = static_cast<uint8_t>(IntegerOr(value, 255));
    } else if (key == "FontName") {
      FFontName = Text(value);
    } else if (key == "UniqueID") {
      // Zero doubles as "no UniqueID": ToPostScript then leaves the entry out.
      FUniqueID = static_cast<int32_t>(IntegerOr(value, 0));
    } else if (key == "StrokeWidth") {
      FStrokeWidth = AsPDFObject(value) ? NumberOr(value, dxPDFUndefinedNumber) : 0;
    } else if (key == "WMode") {
      // Only the integer 1 selects vertical writing; other values and types mean horizontal.
      FWMode = IntegerOr(value, 0) == 1 ? wmVertical : wmHorizontal;
    } else if (key == "FontMatrix") {
      if (auto* array = dynamic_cast<TdxPDFArray*>(value)) {
        FFontMatrix = {1, 0, 0, 1, 0, 0};
        // Six elements are needed before any is taken, and those after the sixth are ignored.
        if (array->Count() > 5)
          for (int j = 0; j < 6; ++j)
            FFontMatrix[static_cast<size_t>(j)] =
                static_cast<float>(TdxPDFUtils::ConvertToDouble(array->GetElement(j)));
      }
    } else if (key == "FontBBox") {
      if (auto* array = dynamic_cast<TdxPDFArray*>(value))
        FFontBBox = TdxPDFUtils::ArrayToRectF(array);
    } else if (key == "Metrics") {
      FHasMetrics = dynamic_cast<TdxPDFPostScriptDictionary*>(value) != nullptr;
    } else if (key == "CharStrings") {
      // The order must be kept, since GetSimpleMapping derives glyph numbers from positions in
      // this list.
      FCharStringNames.clear();
      if (auto* charStrings = dynamic_cast<TdxPDFPostScriptDictionary*>(value))
        for (int j = 0; j < charStrings->Count(); ++j)
          FCharStringNames.push_back(charStrings->GetItem(j)->Key());
    }
  }
  // Runs after the loop so that FontInfo has had its turn wherever it stood in the dictionary.
  ReadBlendEntries(FBlendEntries, dictionary);
  // The private data object is created without reading anything into it; an empty dictionary
  // creates none.
  if (dictionary.Count() > 0) FPrivateData = std::make_unique<TdxType1FontClassicFontPrivateData>();
}

RefPtr<TdxPDFType1FontClassicFontProgram> TdxPDFType1FontClassicFontProgram::Parse(
    const std::string& fontName, const TBytes& data, int64_t plainTextLength,
    int64_t cipherTextLength) {
  int64_t size = static_cast<int64_t>(data.size());
  // Keeps the slice below inside the data: a negative length becomes 0 and one beyond the end
  // becomes the full size.
  plainTextLength = std::clamp<int64_t>(plainTextLength, 0, size);
  // One interpreter runs both parts, because the encrypted code works on the dictionary the clear
  // text leaves on the stack.
  TdxPDFPostScriptInterpreter interpreter;
  {
    RefPtr<TdxPDFPostScriptFileParser> parser = MakeRef<TdxPDFPostScriptFileParser>();
    TdxPDFPostScriptObjectList objects = parser->Read(
        TBytes(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(plainTextLength)), 0);
    interpreter.Execute(objects);
  }
  // Checked before decrypting, as the encrypted part has nothing to complete without that
  // dictionary.
  if (!dynamic_cast<TdxPDFPostScriptDictionary*>(interpreter.Stack().Peek())) return nullptr;
  auto cipher = TdxPDFType1FontEexecCipher::CreateCipher(data, plainTextLength, cipherTextLength);
  if (!cipher) return nullptr;
  interpreter.Execute(cipher->Decrypt());
  // The fonts definefont stored are read once the run is over, complete.
  TdxPDFPostScriptDictionary* found = nullptr;
  TdxPDFPostScriptDictionary* directory = interpreter.FontDirectory();
  for (int i = 0; i < directory->Count(); ++i) {
    auto* program = dynamic_cast<TdxPDFPostScriptFontProgram*>(directory->GetItem(i)->Value());
    if (!program || !program->FontDictionary()) continue;
    // Overwritten on each pass, so without a match the last font remains. With fonts A and B,
    // asking for A stops at A, while asking for C gives B.
    found = program->FontDictionary();
    if (directory->GetItem(i)->Key() == fontName) break;
  }
  if (!found) return nullptr;
  auto result = MakeRef<TdxPDFType1FontClassicFontProgram>();
  // The dictionary is reached through a plain pointer into the interpreter's font directory, so it
  // has to be read before the interpreter goes out of scope.
  result->Read(*found);
  return result;
}
