#pragma once

struct _XDisplay;

// The core keyboard's indicator bits (1 Caps, 2 Num, 4 Scroll Lock); 0
// without a display. Apart from Qt's headers, whose names X11's macros clash with.
unsigned ReadX11Indicators(_XDisplay* display);
