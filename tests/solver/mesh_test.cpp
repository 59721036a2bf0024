#include "solver/mesh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/errors.h"
#include "model/symbols.h"

namespace qz1 {
namespace {

int sym(char c) {
  return c <= '9' ? c - '0' : c - 'A' + 10;
}

// A calculation grid set up directly: `rows` top row first, one character per
// calculation cell; `values` the conductivity value of each symbol used.
struct CalcGrid {
  ModelState st;
  Array2D<float> rm;
  Array2D<int32_t> mf;
  NodeSystem sys;

  CalcGrid(const std::vector<float>& widths, const std::vector<float>& heights, const std::vector<std::string>& rows,
           float (*value)(char)) {
    st.mesh.cnx = static_cast<int>(widths.size());
    st.mesh.cny = static_cast<int>(heights.size());
    alloc_float_1D(st.mesh.cnx, st.mesh.xxl, "xxl");
    alloc_float_1D(st.mesh.cny, st.mesh.yyl, "yyl");
    for (int k = 0; k < st.mesh.cnx; ++k) st.mesh.xxl[k] = widths[static_cast<size_t>(k)];
    for (int l = 0; l < st.mesh.cny; ++l) st.mesh.yyl[l] = heights[static_cast<size_t>(l)];
    alloc_char_2D(st.mesh.cnx, st.mesh.cny, st.mesh.cmodel, "cmodel");
    alloc_float_2D(st.mesh.cnx, st.mesh.cny, rm, "rm");
    for (int l = 0; l < st.mesh.cny; ++l)
      for (int k = 0; k < st.mesh.cnx; ++k) {
        char c = rows[static_cast<size_t>(st.mesh.cny - 1 - l)][static_cast<size_t>(k)];
        st.mesh.cmodel[k][l] = static_cast<int8_t>(sym(c));
        rm[k][l] = value(c);
      }
    alloc_int_2D(st.mesh.cnx, st.mesh.cny, mf, "mf");
    alloc_int_2D(st.mesh.cnx, st.mesh.cny, st.mesh.ml, "ml");
    alloc_float_2D(st.mesh.cnx, st.mesh.cny, sys.ft, "ft");
  }

  void assemble() {
    number_nodes(st, mf);
    alloc_node_system(st.mesh.nnode, sys);
    assemble_system(st, rm, mf, sys);
  }
};

float single_cell_values(char c) {
  switch (c) {
    case '1':
      return 1.6f;  // λ
    case '2':
      return 0.4f;
    case 'V':
      return 9.0f;  // indoor surface coefficient
    case 'X':
      return 25.0f;  // outdoor surface coefficient
    case 'Z':
      return 0.5f;  // a cut edge that still passes some heat
    default:
      return 0.0f;
  }
}

// One conducting cell 0.1 m x 0.1 m (λ 1.6) with V cells below, X cells above
// and Z cells at the sides. Strips: rx = ry = 1.6·0.1/0.1/2 = 0.8. Surface
// halves: V 9·0.1/2 = 0.45 (lower nodes), X 25·0.1/2 = 1.25 (upper nodes),
// Z 0.5·0.1/2 = 0.025 (every node).
TEST(Assembly, SingleConductingCellByNode) {
  CalcGrid g({0.0f, 0.1f, 0.0f}, {0.0f, 0.1f, 0.0f}, {"XXX", "Z1Z", "VVV"}, single_cell_values);
  g.assemble();
  ASSERT_EQ(g.st.mesh.nnode, 4);
  // Nodes row by row: (0,0) 0, (1,0) 1, (0,1) 2, (1,1) 3; no node on the ring's
  // far side.
  EXPECT_EQ(g.st.mesh.ml[0][0], 0);
  EXPECT_EQ(g.st.mesh.ml[1][0], 1);
  EXPECT_EQ(g.st.mesh.ml[0][1], 2);
  EXPECT_EQ(g.st.mesh.ml[1][1], 3);
  EXPECT_EQ(g.st.mesh.ml[2][0], -1);
  EXPECT_EQ(g.st.mesh.ml[0][2], -1);
  EXPECT_EQ(g.st.mesh.ml[2][2], -1);
  // Boundary cells are negated, the conducting one keeps its index.
  EXPECT_EQ(g.st.mesh.cmodel[1][0], -kSymV);
  EXPECT_EQ(g.st.mesh.cmodel[0][1], -kSymZ);
  EXPECT_EQ(g.st.mesh.cmodel[2][2], -kSymX);
  EXPECT_EQ(g.st.mesh.cmodel[1][1], 1);

  struct NodeRow {
    int node;
    int k, l;
    int nzu;
    int col0;
    float val0;
    int col1;
    float val1;
    float ad, qs, b, ft;
  };
  const NodeRow expected[] = {
      {0, 0, 0, 2, 1, -0.8f, 2, -0.8f, 2.075f, 0.475f, 0.475f, 1.0f},  // right and upper neighbour
      {1, 1, 0, 1, 3, -0.8f, -1, 0.0f, 2.075f, 0.475f, 0.475f, 1.0f},  // only the upper one
      {2, 0, 1, 1, 3, -0.8f, -1, 0.0f, 2.875f, 1.275f, 0.0f, 0.0f},    // only the right one
      {3, 1, 1, 0, -1, 0.0f, -1, 0.0f, 2.875f, 1.275f, 0.0f, 0.0f},
  };
  for (const NodeRow& e : expected) {
    SCOPED_TRACE("node " + std::to_string(e.node));
    int n = e.node;
    EXPECT_EQ(g.sys.nzu[n], e.nzu);
    if (e.nzu >= 1) {
      EXPECT_EQ(g.sys.iu[0][n], e.col0);
      EXPECT_FLOAT_EQ(g.sys.au[0][n], e.val0);
    }
    if (e.nzu >= 2) {
      EXPECT_EQ(g.sys.iu[1][n], e.col1);
      EXPECT_FLOAT_EQ(g.sys.au[1][n], e.val1);
    }
    EXPECT_FLOAT_EQ(g.sys.ad[n], e.ad);
    EXPECT_FLOAT_EQ(g.sys.qs[n], e.qs);
    EXPECT_FLOAT_EQ(g.sys.b[n], e.b);
    EXPECT_FLOAT_EQ(g.sys.ft[e.k][e.l], e.ft);
  }
  // Positions without a node keep -1.
  EXPECT_EQ(g.sys.ft[2][2], -1.0f);
  EXPECT_EQ(g.mf[1][1], 1);
  EXPECT_EQ(g.mf[1][0], 0);
}

float unit_values(char c) {
  return c == 'Z' ? 0.0f : 1.0f;
}

// With four distinct boundary values the node takes that of the highest class
// around it (V, W, X, Y); Z never sets it.
TEST(Assembly, BoundaryValueFollowsThePriorityOfTheAirCellsAroundTheNode) {
  CalcGrid g({0.0f, 0.1f, 0.0f}, {0.0f, 0.1f, 0.0f}, {"XYZ", "W1Z", "VXY"}, unit_values);
  g.st.mesh.bnd_value[0] = 0.9f;
  g.st.mesh.bnd_value[1] = 0.8f;
  g.st.mesh.bnd_value[2] = 0.2f;
  g.st.mesh.bnd_value[3] = 0.1f;
  g.assemble();
  struct Case {
    const char* what;
    int k, l;
    float ft;
  };
  const Case cases[] = {
      {"V, W and X around: V", 0, 0, 0.9f},
      {"X, Y and Z around: X", 1, 0, 0.2f},
      {"W, X and Y around: W", 0, 1, 0.8f},
      {"Y and Z around: Y", 1, 1, 0.1f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(g.sys.ft[c.k][c.l], c.ft) << c.what;
    // b = max(0, ft·S): every node has some surface here.
    int n = g.st.mesh.ml[c.k][c.l];
    EXPECT_FLOAT_EQ(g.sys.b[n], c.ft * g.sys.qs[n]) << c.what;
  }
}

TEST(Assembly, NodeTouchingOnlyCutEdgesHasNoBoundaryValueButItsSurfaceTerm) {
  CalcGrid g({0.0f, 0.1f, 0.1f, 0.0f}, {0.0f, 0.1f, 0.0f}, {"ZZZZ", "Z12Z", "ZZZV"}, single_cell_values);
  g.assemble();
  int n = g.st.mesh.ml[0][0];  // lower left corner: Z cells only
  ASSERT_GE(n, 0);
  EXPECT_EQ(g.sys.ft[0][0], -1.0f);
  EXPECT_EQ(g.sys.b[n], 0.0f);
  EXPECT_FLOAT_EQ(g.sys.qs[n], 0.025f + 0.025f);  // Z below and Z at the left, 0.5·0.1/2 each
  // Two conducting cells side by side couple the nodes of their shared edge
  // through both half strips: ry of '1' (1.6·0.1/0.1/2) and of '2' (0.4·...).
  int m = g.st.mesh.ml[1][0];
  ASSERT_EQ(g.sys.nzu[m], 2);  // D ('2') conducts
  EXPECT_EQ(g.sys.iu[0][m], g.st.mesh.ml[2][0]);
  EXPECT_FLOAT_EQ(g.sys.au[0][m], -0.2f);  // rx of '2' only (B is a Z cell)
  EXPECT_EQ(g.sys.iu[1][m], g.st.mesh.ml[1][1]);
  EXPECT_FLOAT_EQ(g.sys.au[1][m], -(0.8f + 0.2f));
}

TEST(Assembly, ConductingCellOnTheOuterRingIsRefused) {
  CalcGrid g({0.0f, 0.1f, 0.0f}, {0.0f, 0.1f, 0.0f}, {"XXX", "Z11", "VVV"}, single_cell_values);
  EXPECT_THROW(number_nodes(g.st, g.mf), UserError);
}

// A model of two inner columns (0.02 and 0.03 m) and one inner row (0.02 m).
void make_model(ModelState& st, const std::vector<float>& widths, float height) {
  create_model(st, static_cast<int>(widths.size()), 1);
  for (size_t i = 0; i < widths.size(); ++i) st.input.xl[static_cast<int>(i) + 1] = widths[i];
  st.input.yl[1] = height;
  for (int i = 0; i < st.input.nx; ++i) {
    st.input.model[i][0] = kSymV;
    st.input.model[i][2] = kSymX;
  }
  st.input.model[0][1] = st.input.model[st.input.nx - 1][1] = kSymZ;
  for (int i = 1; i < st.input.nx - 1; ++i) {
    st.input.model[i][1] = static_cast<int8_t>(i);
    st.checked.ro[i][1] = static_cast<float>(i) * 0.5f;
  }
}

TEST(Mesh, CalculationCellsTakeTheirModelCell) {
  ModelState st;
  make_model(st, {0.02f, 0.03f}, 0.02f);
  ASSERT_EQ(build_mesh(st), 0);
  ASSERT_EQ(st.mesh.cnx, 7);  // 1 + 2 + 3 + 1
  ASSERT_EQ(st.mesh.cny, 4);  // 1 + 2 + 1
  const int expected_col[7] = {0, 1, 1, 2, 2, 2, 3};
  const float expected_width[7] = {0.0f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.0f};
  for (int k = 0; k < 7; ++k) EXPECT_NEAR(st.mesh.xxl[k], expected_width[k], 1e-7) << k;
  EXPECT_EQ(st.mesh.nxl[0], 1);
  EXPECT_EQ(st.mesh.nxl[1], 2);
  EXPECT_EQ(st.mesh.nxl[2], 3);
  EXPECT_EQ(st.mesh.nxl[3], 1);
  Array2D<float> rm;
  alloc_float_2D(st.mesh.cnx, st.mesh.cny, rm, "rm");
  fill_calculation_cells(st, rm);
  const int expected_row[4] = {0, 1, 1, 2};
  for (int l = 0; l < 4; ++l)
    for (int k = 0; k < 7; ++k) {
      EXPECT_EQ(st.mesh.cmodel[k][l], st.input.model[expected_col[k]][expected_row[l]]) << k << "," << l;
      EXPECT_EQ(rm[k][l], st.checked.ro[expected_col[k]][expected_row[l]]) << k << "," << l;
    }
}

TEST(Mesh, OverflowingModelIsRefusedBeforeTheStateChanges) {
  ModelState st;
  make_model(st, {0.0001f, 10.0f}, 0.02f);
  st.mesh.cnx = 11;
  st.mesh.cny = 12;
  std::vector<std::string> messages;
  st.cb.message = [&](const std::string& m) { messages.push_back(m); };
  EXPECT_THROW(build_mesh(st), UserError);
  EXPECT_EQ(st.mesh.cnx, 11);
  EXPECT_EQ(st.mesh.cny, 12);
  EXPECT_TRUE(st.mesh.xxl.empty());
  EXPECT_TRUE(st.mesh.cmodel.empty());
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages[0], " 自動分割でエラーが生じました。");
}

}  // namespace
}  // namespace qz1
