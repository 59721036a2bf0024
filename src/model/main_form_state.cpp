/*
 * Sizes a grid's cell store, taking negative counts as zero and dropping old texts.
 */
#include "model/main_form_state.h"

namespace qz1 {

void TextGrid::resize(int cols, int rows) {
  cols_ = cols < 0 ? 0 : cols;
  rows_ = rows < 0 ? 0 : rows;
  cells_.assign(static_cast<size_t>(cols_) * static_cast<size_t>(rows_), std::string());
}

}  // namespace qz1
