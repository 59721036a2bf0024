/*
 * Pins down how a ModelState starts, is sized, is released and is converted between its two row
 * orders. create_model adds two to each requested count, for a border cell on either side, and
 * replaces whatever arrays were there; release_model empties them. rmodel and ryl hold the rows in
 * grid order, model and yl hold the same rows reversed, and the two conversions copy one pair onto
 * the other.
 */
#include "model/model_state.h"

#include <gtest/gtest.h>

namespace qz1 {
namespace {

TEST(ModelState, StartsEmptyWithStandardSymbolsAndTemperatures) {
  ModelState st;
  EXPECT_EQ(st.input.nx, 0);
  EXPECT_FALSE(st.model_alloc);
  EXPECT_FALSE(st.calc_alloc);
  EXPECT_EQ(st.input.mat_symbol[0], '0');
  EXPECT_EQ(st.input.mat_symbol[9], '9');
  EXPECT_EQ(st.input.mat_symbol[10], 'A');
  EXPECT_EQ(st.input.mat_symbol[35], 'Z');
  EXPECT_EQ(st.input.t_in, 20.0f);
  EXPECT_EQ(st.input.t_out, 0.0f);
  EXPECT_EQ(st.input.model_type, 0);
  EXPECT_TRUE(st.model_file_name.empty());
}

TEST(ModelState, OneByOneModelBecomesThreeByThree) {
  ModelState st;
  create_model(st, 1, 1);
  EXPECT_TRUE(st.model_alloc);
  EXPECT_EQ(st.input.nx, 3);
  EXPECT_EQ(st.input.ny, 3);
  // The length arrays have one entry more than there are columns or rows, here 3 + 1, while sc_x
  // and sc_y match the counts exactly.
  EXPECT_EQ(st.input.xl.size(), 4);
  EXPECT_EQ(st.input.ryl.size(), 4);
  EXPECT_EQ(st.input.yl.size(), 4);
  EXPECT_EQ(st.mesh.nxl.size(), 4);
  EXPECT_EQ(st.mesh.nyl.size(), 4);
  EXPECT_EQ(st.checked.sc_x.size(), 3);
  EXPECT_EQ(st.checked.sc_y.size(), 3);
  EXPECT_EQ(st.input.rmodel.cols(), 3);
  EXPECT_EQ(st.input.rmodel.rows(), 3);
  EXPECT_EQ(st.input.model.cols(), 3);
  EXPECT_EQ(st.checked.ro.rows(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(st.checked.sc_x[i].number, -1);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(st.input.rmodel[i][j], 0);
  }
}

TEST(ModelState, CreationReplacesAndReleaseKeepsCounts) {
  ModelState st;
  create_model(st, 4, 2);
  // The last cell of the 6 x 4 arrays; column 5 no longer exists in the 4 x 5 arrays created next.
  st.input.rmodel[5][3] = 35;
  st.input.xl[5] = 1.0f;
  create_model(st, 2, 3);  // the old arrays go first
  EXPECT_EQ(st.input.nx, 4);
  EXPECT_EQ(st.input.ny, 5);
  EXPECT_EQ(st.input.rmodel.cols(), 4);
  EXPECT_EQ(st.input.rmodel.rows(), 5);
  EXPECT_EQ(st.input.rmodel[3][4], 0);
  EXPECT_EQ(st.input.xl[4], 0.0f);

  release_model(st);
  EXPECT_FALSE(st.model_alloc);
  EXPECT_EQ(st.input.nx, 4) << "nx and ny keep their values";
  EXPECT_EQ(st.input.ny, 5);
  EXPECT_TRUE(st.input.xl.empty());
  EXPECT_TRUE(st.checked.sc_y.empty());
  EXPECT_EQ(st.input.model.cols(), 0);
  release_model(st);  // a second release does nothing
  EXPECT_FALSE(st.model_alloc);
}

TEST(ModelState, RowOrderConversionsReverseTheRows) {
  ModelState st;
  create_model(st, 2, 3);  // 4 x 5
  for (int j = 0; j < st.input.ny; ++j) {
    st.input.ryl[j] = 0.1f * static_cast<float>(j);
    // With 5 rows, i * 5 + j gives each cell its own value from 0 to 19, so a mixed-up row or
    // column shows.
    for (int i = 0; i < st.input.nx; ++i) st.input.rmodel[i][j] = static_cast<int8_t>(i * 5 + j);
  }
  st.input.ryl[st.input.ny] = 9.0f;  // the spare entry is not part of the conversion
  grid_to_computation(st);
  for (int j = 0; j < st.input.ny; ++j) {
    EXPECT_EQ(st.input.yl[j], st.input.ryl[st.input.ny - 1 - j]);
    for (int i = 0; i < st.input.nx; ++i) EXPECT_EQ(st.input.model[i][j], st.input.rmodel[i][st.input.ny - 1 - j]);
  }
  EXPECT_EQ(st.input.yl[0], 0.4f);
  EXPECT_EQ(st.input.model[1][0], 1 * 5 + 4);
  // ryl[5] holds 9, so a zero here proves that only ny entries were copied.
  EXPECT_EQ(st.input.yl[st.input.ny], 0.0f);

  // And back: computation_to_grid restores the grid order from a changed model.
  st.input.model[2][0] = 33;
  st.input.yl[0] = 0.7f;
  computation_to_grid(st);
  EXPECT_EQ(st.input.rmodel[2][st.input.ny - 1], 33);
  EXPECT_EQ(st.input.ryl[st.input.ny - 1], 0.7f);
  EXPECT_EQ(st.input.rmodel[0][0], st.input.model[0][st.input.ny - 1]);
}

}  // namespace
}  // namespace qz1
