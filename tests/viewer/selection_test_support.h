#pragma once

#include <QTemporaryDir>
#include <string>

// Two 400 x 400 pages in Helvetica 10:
//  page 0: "alpha beta gamma" at (20, 350), "delta epsilon" at (20, 330),
//          "needle" at (20, 310); a red 40 x 20 pixel image drawn on
//          200 50 280 90; a link on 20 200 120 220 (hint its URI, http://example.com/); a file
//          attachment annotation on 300 300 320 320;
//  page 1: "zeta eta theta" at (20, 350), "Needle needles" at (20, 330),
//          and "iota kappa" turned 90 degrees, running up from (300, 100).
// The image's matrix may be given.
std::string WriteTextFixture(const QTemporaryDir& folder, const std::string& name = "text.pdf",
                             const std::string& imageMatrix = "80 0 0 40 200 50 cm");
// The blanks before every line end (and at the end) dropped: the tool's text
// keeps the blank after a line's last word, a copy does not.
std::string LineEndBlanksDropped(const std::string& text);
