#pragma once

#include <string>
#include <vector>

struct TExpectedText {
  std::string Code;
  std::string Eng;
  std::string SrbLat;
  std::string SrbCyr;
};

// Every text of the language table in table order.
const std::vector<TExpectedText>& ExpectedLanguageTable();
