#pragma once

#include <utility>

// Runs the action when the scope ends, however it ends: state put back
// after a step that may throw, without a catch that rethrows.
template <typename F>
class [[nodiscard]] TdxScopeExit {
 public:
  explicit TdxScopeExit(F action) : FAction(std::move(action)) {}
  ~TdxScopeExit() { FAction(); }
  TdxScopeExit(const TdxScopeExit&) = delete;
  TdxScopeExit& operator=(const TdxScopeExit&) = delete;

 private:
  F FAction;
};
