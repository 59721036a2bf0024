// The drawing data a reading leaves in the state, taken before a reading that
// must be refused, and compared after it: a refused reading keeps every
// segment (with its layer), the line count, the grid lines and their counts.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "model/model_state.h"

namespace qz1::test {

struct KeptDrawing {
  std::vector<DXFLINE> lines;
  decltype(ModelState::grid_x) grid_x;
  decltype(ModelState::grid_y) grid_y;
  int line_count = 0, nx = 0, ny = 0;

  static KeptDrawing of(const ModelState& st) {
    return {st.line_table, st.grid_x, st.grid_y, st.line_count, st.input.nx, st.input.ny};
  }

  void expect_in(const ModelState& st) const {
    ASSERT_EQ(st.line_table.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_STREQ(st.line_table[i].layer, lines[i].layer);
      EXPECT_EQ(st.line_table[i].x1, lines[i].x1);
      EXPECT_EQ(st.line_table[i].y1, lines[i].y1);
      EXPECT_EQ(st.line_table[i].x2, lines[i].x2);
      EXPECT_EQ(st.line_table[i].y2, lines[i].y2);
    }
    EXPECT_EQ(st.line_count, line_count);
    EXPECT_EQ(st.grid_x, grid_x);
    EXPECT_EQ(st.grid_y, grid_y);
    EXPECT_EQ(st.input.nx, nx);
    EXPECT_EQ(st.input.ny, ny);
  }
};

}  // namespace qz1::test
