/*
 * Defines the enumerations for the preview's zoom modes, options, units and states, and the option
 * sets built on them. The number given to each set is its enumeration's member count, so the two
 * must change together.
 */
#pragma once

#include "platform/gui/option_set.h"

/* Stored by number in settings, and loading clamps to pzmPages; a member added after it needs that
   limit raised. */
enum TdxPreviewZoomMode { pzmNone, pzmPageWidth, pzmPages };
enum TdxPreviewOptionBehavior {
  pobAllowDragMargins,
  pobHotTrack,
  pobKeyNavigation,
  pobStoreInRegistry,
  pobThumbTracking,
  pobAutoSwapMargins,
  pobNonCenterizePages
};
enum TdxPreviewOptionView {
  povAutoHideScrollBars,
  povDefaultDrawPageBackground,
  povMargins,
  povPageSelection
};
enum TdxPreviewOptionZoom { pozZoomOnClick, pozZoomOnMouseRoll };
enum TdxPreviewOptionHint { pohShowForMargins, pohShowOnDrag, pohShowOnScroll };
enum TdxPreviewOptionStore { posZoom };
/* Also stored by number, so inserting a member would change what existing settings mean. */
enum TdxPreviewMeasurementUnits {
  pmuDefault,
  pmuInches,
  pmuMillimeters,
  pmuCentimeters,
  pmuPoints,
  pmuPicas
};
enum TdxPreviewPaperOrientation { ppoPortrait, ppoLandscape };
enum TdxPreviewState { psZooming, psScrolling };

using TdxPreviewOptionsBehavior = TdxOptionSet<TdxPreviewOptionBehavior, 7>;
using TdxPreviewOptionsView = TdxOptionSet<TdxPreviewOptionView, 4>;
using TdxPreviewOptionsZoom = TdxOptionSet<TdxPreviewOptionZoom, 2>;
using TdxPreviewOptionsHint = TdxOptionSet<TdxPreviewOptionHint, 3>;
using TdxPreviewOptionsStore = TdxOptionSet<TdxPreviewOptionStore, 1>;
using TdxPreviewStates = TdxOptionSet<TdxPreviewState, 2>;
