#pragma once

#include <exception>
#include <utility>

// Runs the action when the scope ends, however it ends: state put back
// after a step that may throw, without a catch that rethrows. When the scope
// ends by an exception, that exception goes on and the action's own is
// dropped; otherwise the action's exception leaves the scope.
template <typename F>
class [[nodiscard]] TdxScopeExit {
 public:
  explicit TdxScopeExit(F action)
      : FAction(std::move(action)), FExceptions(std::uncaught_exceptions()) {}
  ~TdxScopeExit() noexcept(false) {
    if (std::uncaught_exceptions() == FExceptions) {
      FAction();
      return;
    }
    try {
      FAction();
    } catch (...) {
      // The error already on its way is the one reported.
    }
  }
  TdxScopeExit(const TdxScopeExit&) = delete;
  TdxScopeExit& operator=(const TdxScopeExit&) = delete;

 private:
  F FAction;
  int FExceptions;
};
