/*
 * Pins down how the model arrays are sized, cleared, released and reversed. Creating n by m
 * elements adds a border ring, so nx is n + 2, and the dimension arrays get one entry more than
 * that. rmodel and ryl hold the rows in one order, model and yl in the opposite one, and two
 * conversions copy between the pairs.
 */
#include "model/model_state.h"

#include <gtest/gtest.h>

namespace qz1 {
namespace {

TEST(ModelState, StartsEmptyWithStandardSymbolsAndTemperatures) {
  ModelState st;
  EXPECT_EQ(st.nx, 0);
  EXPECT_FALSE(st.model_alloc);
  EXPECT_FALSE(st.calc_alloc);
  EXPECT_EQ(st.mat_symbol[0], '0');
  EXPECT_EQ(st.mat_symbol[9], '9');
  EXPECT_EQ(st.mat_symbol[10], 'A');
  EXPECT_EQ(st.mat_symbol[35], 'Z');
  EXPECT_EQ(st.t_in, 20.0f);
  EXPECT_EQ(st.t_out, 0.0f);
  EXPECT_EQ(st.model_type, 0);
  EXPECT_TRUE(st.model_file_name.empty());
}

TEST(ModelState, OneByOneModelBecomesThreeByThree) {
  ModelState st;
  create_model(st, 1, 1);
  EXPECT_TRUE(st.model_alloc);
  EXPECT_EQ(st.nx, 3);
  EXPECT_EQ(st.ny, 3);
  EXPECT_EQ(st.xl.size(), 4);
  EXPECT_EQ(st.ryl.size(), 4);
  EXPECT_EQ(st.yl.size(), 4);
  EXPECT_EQ(st.nxl.size(), 4);
  EXPECT_EQ(st.nyl.size(), 4);
  EXPECT_EQ(st.sc_x.size(), 3);
  EXPECT_EQ(st.sc_y.size(), 3);
  EXPECT_EQ(st.rmodel.cols(), 3);
  EXPECT_EQ(st.rmodel.rows(), 3);
  EXPECT_EQ(st.model.cols(), 3);
  EXPECT_EQ(st.ro.rows(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(st.sc_x[i].number, -1);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(st.rmodel[i][j], 0);
  }
}

TEST(ModelState, CreationReplacesAndReleaseKeepsCounts) {
  ModelState st;
  create_model(st, 4, 2);
  // The marks sit in the 6 by 4 model, which the smaller width and larger height of the next
  // creation replace.
  st.rmodel[5][3] = 35;
  st.xl[5] = 1.0f;
  create_model(st, 2, 3);  // the old arrays go first
  EXPECT_EQ(st.nx, 4);
  EXPECT_EQ(st.ny, 5);
  EXPECT_EQ(st.rmodel.cols(), 4);
  EXPECT_EQ(st.rmodel.rows(), 5);
  // The last cell of the new 4 by 5 grid: new arrays start at 0 up to their end.
  EXPECT_EQ(st.rmodel[3][4], 0);
  EXPECT_EQ(st.xl[4], 0.0f);

  release_model(st);
  EXPECT_FALSE(st.model_alloc);
  EXPECT_EQ(st.nx, 4) << "nx and ny keep their values";
  EXPECT_EQ(st.ny, 5);
  EXPECT_TRUE(st.xl.empty());
  EXPECT_TRUE(st.sc_y.empty());
  EXPECT_EQ(st.model.cols(), 0);
  release_model(st);  // a second release does nothing
  EXPECT_FALSE(st.model_alloc);
}

TEST(ModelState, RowOrderConversionsReverseTheRows) {
  ModelState st;
  create_model(st, 2, 3);  // 4 x 5
  for (int j = 0; j < st.ny; ++j) {
    st.ryl[j] = 0.1f * static_cast<float>(j);
    for (int i = 0; i < st.nx; ++i) st.rmodel[i][j] = static_cast<int8_t>(i * 5 + j);
  }
  st.ryl[st.ny] = 9.0f;  // the spare entry is not part of the conversion
  grid_to_computation(st);
  for (int j = 0; j < st.ny; ++j) {
    EXPECT_EQ(st.yl[j], st.ryl[st.ny - 1 - j]);
    for (int i = 0; i < st.nx; ++i) EXPECT_EQ(st.model[i][j], st.rmodel[i][st.ny - 1 - j]);
  }
  // Row 0 takes the last grid row, 4: the height is 0.1 * 4 and the cell holds 1 * 5 + 4 = 9.
  EXPECT_EQ(st.yl[0], 0.4f);
  EXPECT_EQ(st.model[1][0], 1 * 5 + 4);
  EXPECT_EQ(st.yl[st.ny], 0.0f);

  // And back: computation_to_grid restores the grid order from a changed model.
  st.model[2][0] = 33;
  // Only the computation side is changed, so the new values can reach the grid side only through
  // the conversion.
  st.yl[0] = 0.7f;
  computation_to_grid(st);
  EXPECT_EQ(st.rmodel[2][st.ny - 1], 33);
  EXPECT_EQ(st.ryl[st.ny - 1], 0.7f);
  EXPECT_EQ(st.rmodel[0][0], st.model[0][st.ny - 1]);
}

}  // namespace
}  // namespace qz1
