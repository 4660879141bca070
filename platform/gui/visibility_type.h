#pragma once

// How a rectangle is scrolled into view: until a part of it shows, until all
// of it shows (by the nearest edge), or to the middle of the view when not
// all of it shows.
enum TdxVisibilityType { vtPartially, vtFully, vtCentered };
