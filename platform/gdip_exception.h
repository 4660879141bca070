#pragma once

#include <stdexcept>
#include <string>

// The canvas layer's failure: what a drawing operation raises when the
// graphics library refuses it (an invalid matrix, a size it cannot hold, no
// memory for a surface). The content interpreter skips the one command.
class EdxGdipException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
