#pragma once

#include <QString>

// The texts of selecting and finding, registered with the resource-string
// repository on first use (a language table may override them there).
QString FindText(const char* id);

inline constexpr const char* sdxPDFViewerTextSearchingNoMatchesFoundMessage =
    "sdxPDFViewerTextSearchingNoMatchesFoundMessage";
inline constexpr const char* sdxPDFViewerTextSearchingCompleteMessage =
    "sdxPDFViewerTextSearchingCompleteMessage";
inline constexpr const char* sdxPDFViewerFindPanelFindCaption = "sdxPDFViewerFindPanelFindCaption";
inline constexpr const char* sdxPDFViewerFindPanelNextButtonCaption =
    "sdxPDFViewerFindPanelNextButtonCaption";
inline constexpr const char* sdxPDFViewerFindPanelPreviousButtonCaption =
    "sdxPDFViewerFindPanelPreviousButtonCaption";
inline constexpr const char* sdxPDFViewerFindPanelOptionsCaseSensitive =
    "sdxPDFViewerFindPanelOptionsCaseSensitive";
inline constexpr const char* sdxPDFViewerFindPanelOptionsWholeWords =
    "sdxPDFViewerFindPanelOptionsWholeWords";
