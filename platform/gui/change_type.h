#pragma once

// How much of a control's layout a change invalidates: repaint with the
// positions moved only, or a recalculation (medium, hard).
enum TdxChangeType { ctLight, ctMedium, ctHard };
