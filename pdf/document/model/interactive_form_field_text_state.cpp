/*
 * Reads the text settings out of default appearance strings. Each string is cut into a flat token
 * list, and the constructor walks that list looking for operators and collects the numbers
 * standing before them. It does this twice: the first pass takes font, size, spacing and scaling
 * from the effective string, the second takes the colour from the field's own string. When an
 * operator occurs more than once, the last one with usable operands decides.
 */
#include "pdf/document/model/interactive_form_field_text_state.h"

#include <cmath>
#include <cstdlib>

namespace {

// The tokens of a DA string: operands and operators, nothing nested (DA
// holds only text-state and colour operators).
struct TToken {
  std::string Text;
  bool IsName = false;
  bool IsNumber = false;
  double Number = 0;
};

std::vector<TToken> Tokenize(const std::string& data) {
  std::vector<TToken> tokens;
  size_t i = 0;
  auto delimiter = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0' || c == '/' ||
           c == '[' || c == ']' || c == '(' || c == ')' || c == '<' || c == '>' || c == '%';
  };
  while (i < data.size()) {
    const char c = data[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0') {
      ++i;
    } else if (c == '%') {
      while (i < data.size() && data[i] != '\r' && data[i] != '\n') ++i;
    } else if (c == '(') {
      // A string operand: skipped with its nesting.
      int depth = 0;
      for (; i < data.size(); ++i) {
        // A backslash hides the character after it, so an escaped bracket does not change the
        // depth.
        if (data[i] == '\\') {
          ++i;
          continue;
        }
        if (data[i] == '(') ++depth;
        if (data[i] == ')' && --depth == 0) break;
      }
      ++i;
      // The empty token holds the place of the skipped string. It is neither name nor number, so
      // Operands stops there and does not reach numbers written before it.
      tokens.push_back({});
    } else if (c == '/' || !delimiter(c)) {
      TToken token;
      token.IsName = c == '/';
      size_t start = token.IsName ? i + 1 : i;
      i = start;
      while (i < data.size() && !delimiter(data[i])) ++i;
      token.Text = data.substr(start, i - start);
      if (!token.IsName && !token.Text.empty()) {
        char* end = nullptr;
        token.Number = std::strtod(token.Text.c_str(), &end);
        // The whole token must parse: "12" is a number, while "12x" stays an operator text.
        // Infinity and NaN, which strtod accepts, are refused.
        token.IsNumber = end && *end == '\0' && std::isfinite(token.Number);
      }
      tokens.push_back(std::move(token));
    } else {
      ++i;
      tokens.push_back({});
    }
  }
  return tokens;
}

// The numbers just before an operator, at most count.
std::vector<double> Operands(const std::vector<TToken>& tokens, size_t index, size_t count) {
  std::vector<double> result;
  // Walks backwards but inserts at the front, so the written order is kept: "1 0 0 rg" gives {1,
  // 0, 0}. Fewer than count values come back when a token that is no number is met.
  for (size_t k = index; k > 0 && result.size() < count; --k) {
    if (!tokens[k - 1].IsNumber) break;
    result.insert(result.begin(), tokens[k - 1].Number);
  }
  return result;
}

// A DA colour is in a device space: its components are the display values,
// not linear light (no sRGB transfer as for calibrated colours).
TdxPDFColor AppearanceColor(std::vector<double> components) {
  for (double& c : components) c = TdxPDFColor::ClipColorComponent(c);
  return TdxPDFColor::Create(components);
}

}  // namespace

TdxPDFInteractiveFormFieldTextState::TdxPDFInteractiveFormFieldTextState(
    const std::string& appearance, const std::string& ownAppearance)
    : FAppearance(appearance) {
  const std::vector<TToken> tokens = Tokenize(appearance);
  for (size_t i = 0; i < tokens.size(); ++i) {
    const TToken& token = tokens[i];
    if (token.IsName || token.IsNumber) continue;
    const std::string& op = token.Text;
    if (op == "Tf") {
      std::vector<double> size = Operands(tokens, i, 1);
      if (i >= 2 && tokens[i - 2].IsName) FFontName = tokens[i - 2].Text;
      FAppearanceFontSize = size.empty() ? 0 : size[0];
      // For "/Helv 0 Tf" the given size stays 0 while the usable size becomes 12; "/Helv 9 Tf"
      // sets both to 9. A negative size also falls back to 12 here.
      FFontSize = FAppearanceFontSize > 0 ? FAppearanceFontSize : 12;
    } else if (op == "Tc" || op == "Tw" || op == "Tz") {
      std::vector<double> value = Operands(tokens, i, 1);
      // Without a number before the operator the earlier value stays.
      if (value.empty()) continue;
      (op == "Tc" ? FCharacterSpacing : op == "Tw" ? FWordSpacing : FHorizontalScaling) = value[0];
    }
  }
  // The colour comes from the field's own DA only.
  const std::vector<TToken> own = Tokenize(ownAppearance);
  for (size_t i = 0; i < own.size(); ++i) {
    const std::string& op = own[i].Text;
    if (own[i].IsName || own[i].IsNumber) continue;
    if (op == "g") {
      std::vector<double> c = Operands(own, i, 1);
      if (c.size() == 1) FFontColor = AppearanceColor({c[0]});
    } else if (op == "rg") {
      std::vector<double> c = Operands(own, i, 3);
      if (c.size() == 3) FFontColor = AppearanceColor({c[0], c[1], c[2]});
    } else if (op == "k") {
      std::vector<double> c = Operands(own, i, 4);
      // CMYK is turned into RGB by scaling each complement with the complement of black: "0 1 1
      // 0.5 k" gives (1 - 0) * 0.5 = 0.5 for red and 0 for green and blue. The colour stays unset
      // or unchanged unless four numbers are present.
      if (c.size() == 4)
        FFontColor = AppearanceColor(
            {(1 - c[0]) * (1 - c[3]), (1 - c[1]) * (1 - c[3]), (1 - c[2]) * (1 - c[3])});
    }
  }
}
