/*
 * Asks Xkb for the indicator state; a failed query also gives 0.
 */
#include "shell/x11_indicators.h"

#include <X11/XKBlib.h>

unsigned ReadX11Indicators(_XDisplay* display) {
  unsigned state = 0;
  if (!display || XkbGetIndicatorState(display, XkbUseCoreKbd, &state) != Success) return 0;
  return state;
}
