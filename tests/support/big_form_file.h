#pragma once

#include <string>

// One letter page of the count of text fields "f0", "f1"... in a grid of
// 12 x 13 point cells (fields beyond the grid lie over the first ones), each
// with the one small appearance they share: the bytes of the file.
std::string BigFormPdf(int count);
