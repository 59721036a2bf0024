// The one exception type for user errors that end an operation.
#pragma once

#include <stdexcept>
#include <string>

namespace qz1 {

// What should get the focus after the message: a control of the window that
// started the operation (by its name, "Edit3", "StringGrid3", ...) and, for a
// grid, the cell to select (grid column and row as the grid counts them).
struct Focus {
  std::string control;  // empty: nothing is focused
  int col = -1;
  int row = -1;
};

// Carries the exact message text and the focus target. The state reached
// before the error stays as it is.
class UserError : public std::runtime_error {
 public:
  explicit UserError(const std::string& message, Focus focus = {})
      : std::runtime_error(message), focus_(std::move(focus)) {}
  const Focus& focus() const { return focus_; }

 private:
  Focus focus_;
};

}  // namespace qz1
