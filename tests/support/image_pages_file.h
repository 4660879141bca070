#pragma once

#include <string>

// Pages of 300 x 300 points, page i covered by image object 100 + i: 64 x 64
// gray of the value grayStep * i (modulo 256), one image each so that each
// page's decoded image can be followed in the caches. The bytes of the file.
std::string ImagePagesPdf(int pageCount, int grayStep);
