#pragma once

#include <stdexcept>

// The platform's failure of an imaging call: an image that cannot be decoded.
class EdxInvalidGraphic : public std::runtime_error {
 public:
  EdxInvalidGraphic() : std::runtime_error("Invalid image format") {}
};
