#pragma once
// The PostScript interpreter's bounds against hostile programs (a font's
// clear text, a calculator function), one per resource a run may exhaust.
#include <cstddef>
#include <cstdint>

struct TdxPDFPostScriptLimits {
  // Operators one PostScript run may execute: a font's clear text runs a few
  // thousand, a calculator function a few hundred; loops past this are hostile.
  static constexpr int64_t PostScriptOperationBudget = 1'000'000;
  // A file run (a font's eexec portion) may also spend this many per byte of
  // its text: a font with tens of thousands of charstrings runs about ten
  // operations for each, each taking far more than one byte.
  static constexpr int64_t PostScriptOperationsPerByte = 4;
  // Nesting of exec, if, ifelse and for (each runs a procedure on the C++ stack).
  static constexpr int PostScriptMaxExecutionDepth = 100;
  // Procedures and arrays nested in the program text ({ { ... } }).
  static constexpr int PostScriptMaxNestingLevel = 256;
  // Operand stack entries; the language's own limit is 500, fonts need far fewer.
  static constexpr int PostScriptMaxStackDepth = 10'000;
  // Elements given to array, string, dict and copy: a font's largest strings
  // are charstrings of a few kilobytes and its largest arrays Subrs lists.
  static constexpr int64_t PostScriptMaxObjectSize = 1 << 20;
};
