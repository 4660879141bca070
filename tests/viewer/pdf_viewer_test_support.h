#pragma once

#include <QTemporaryDir>
#include <QTest>
#include <string>
#include <vector>

#include "viewer/pdf_viewer.h"

// A document of mixed page sizes with one link per page:
//  0 612x792  GoTo action to page 4 (/Fit)
//  1 842x595  /Dest page 5 /XYZ 100 400 1.5
//  2 400x400  /Dest page 6 /Fit
//  3 612x792  URI http://example.com/a
//  4 612x1008 URI file:///etc/passwd
//  5 300x500  Named NextPage
//  6 612x792  Named PrevPage whose /Next is a PrevPage pointing back (a cycle)
//  7 200x300  /Rotate 90, /Dest page 12 (beyond the document)
// Every link is the rectangle 50 50 150 100 of its page.
std::string WriteLinkFixture(const QTemporaryDir& folder, const std::string& name = "links.pdf");
// Pages of the sizes (points), plain.
std::string WritePagesFixture(const QTemporaryDir& folder, const std::vector<QSize>& sizes,
                              const std::string& name = "pages.pdf");
// One page whose link starts a /Next chain of the length, every action NextPage.
std::string WriteLongChainFixture(const QTemporaryDir& folder, int pageCount, int chainLength);
// The link fixture saved encrypted with the user password.
std::string WriteEncryptedFixture(const QTemporaryDir& folder, const std::string& password);

// Shown at a known client size, without scroll animations unless asked.
void ShowViewer(TdxPDFCustomViewer& viewer, int width, int height, bool smooth = false);
// The client point at the centre of a page-space rectangle.
QPoint PagePoint(TdxPDFCustomViewer& viewer, int pageIndex, float x, float y);
// Presses and releases the left button there.
void ClickAt(TdxPDFCustomViewer& viewer, QPoint point);
