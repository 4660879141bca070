#pragma once
// The engine's limits against hostile files, in one place. Every layer takes
// its bounds from here; a limit is named after what it bounds and says why it
// has its value. Beyond a limit the work stops with the silent abort (or a
// clear error where the user must be told), never with gigabytes or hours.
#include <cstdint>

struct TdxPDFLimits {
  // --- Objects and file structure -------------------------------------------

  // --- Stream filters -------------------------------------------------------

  // --- Content streams and the interpreter ----------------------------------

  // --- Rendering ------------------------------------------------------------

  // --- PostScript and functions ---------------------------------------------

  // Operators one PostScript run may execute: a font's clear text runs a few
  // thousand, a calculator function a few hundred; loops past this are hostile.
  static constexpr int64_t PostScriptOperationBudget = 1'000'000;
  // Nesting of exec, if, ifelse and for (each runs a procedure on the C++ stack).
  static constexpr int PostScriptMaxExecutionDepth = 100;
  // Procedures and arrays nested in the program text ({ { ... } }).
  static constexpr int PostScriptMaxNestingLevel = 256;
  // Operand stack entries; the language's own limit is 500, fonts need far fewer.
  static constexpr int PostScriptMaxStackDepth = 10'000;
  // Elements given to array, string, dict and copy: a font's largest strings
  // are charstrings of a few kilobytes and its largest arrays Subrs lists.
  static constexpr int64_t PostScriptMaxObjectSize = 1 << 20;
  // Inputs of a sampled function: its evaluation visits 2^m corners.
  static constexpr int SampledFunctionMaxInputs = 16;
  // Samples of one sampled function (64-bit each once read).
  static constexpr int64_t SampledFunctionMaxSamples = int64_t{1} << 24;
  // Sub-functions nested in stitching functions (each level recurses).
  static constexpr int FunctionMaxNestingLevel = 16;

  // --- Colour spaces --------------------------------------------------------

  // Components of an ICCBased, DeviceN or NChannel space: the format allows 32
  // colorants; more only makes every colour conversion allocate more.
  static constexpr int ColorSpaceMaxComponents = 32;

  // --- Fonts and font programs ----------------------------------------------

  // --- Images and image decoders --------------------------------------------

  // --- Text recognition -----------------------------------------------------
};
