#include "solver/calc_driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "indicators/average_transmittance.h"
#include "materials/material_table.h"
#include "model/errors.h"
#include "model/model_check.h"
#include "solver/mesh.h"
#include "solver/min_surface.h"
#include "support/fixtures.h"
#include "text/convert.h"
#include "text/format.h"

namespace qz1 {
namespace {

using test::build_layered_wall;
using test::build_model;
using test::set_test_materials;
using test::test_lambda;

constexpr double kRsi = 0.11;  // V of the test table
constexpr double kRse = 0.04;  // X of the test table

// A calculation run through the whole road: check, average transmittance with
// the pitch equal to the model length, then the calculation.
class Calculation : public ::testing::Test {
 protected:
  void SetUp() override {
    set_test_materials(st);
    st.cb.log = [this](const std::string& l) { log.push_back(l); };
    st.cb.message = [this](const std::string& m) { messages.push_back(m); };
    st.cb.now_text = [] { return std::string("12:34:56"); };
  }

  void check_and_prepare(const char* pitch, const char* type = "1", const char* rep = "1") {
    model_check(st, form);
    form.Edit3 = pitch;
    form.Edit4 = rep;
    form.Edit5 = type;
    average_transmittance_step(st, form);
  }

  // Four layers from the indoor side: concrete 0.15, insulation 0.05, board
  // 0.012, brick 0.1; two columns of 0.5 m.
  void build_plain_wall() {
    build_layered_wall(st, form, kThickness, kLayers);
    check_and_prepare("1.0");
  }
  static double plain_wall_u() {
    double r = kRsi + kRse;
    for (size_t i = 0; i < kThickness.size(); ++i) r += kThickness[i] / test_lambda(symbol_index(kLayers[i]));
    return 1.0 / r;
  }

  // A wall with a concrete bridge through the insulation, off centre so that
  // its mirror image differs.
  void build_bridge(bool mirrored) {
    std::vector<double> widths = {0.3, 0.1, 0.6};
    std::vector<std::string> rows = {"ZXXXZ", "Z111Z", "Z818Z", "Z111Z", "ZVVVZ"};
    if (mirrored) {
      widths = {0.6, 0.1, 0.3};
      for (std::string& r : rows) r = std::string(r.rbegin(), r.rend());
    }
    build_model(st, form, widths, {0.1, 0.08, 0.12}, rows);
    check_and_prepare("1.0");
  }

  float node_t(int k, int l) const { return nodeTemperature(st, k, l); }

  static inline const std::vector<double> kThickness = {0.15, 0.05, 0.012, 0.1};
  static inline const std::vector<char> kLayers = {'1', '8', '5', '2'};

  ModelState st;
  MainFormState form;
  std::vector<std::string> log;
  std::vector<std::string> messages;
};

TEST_F(Calculation, PlainWallGivesItsOneDimensionalTransmittance) {
  build_plain_wall();
  runQZ2D(st);
  ASSERT_TRUE(st.solution.converged);
  EXPECT_GT(st.solution.iterations, 0);
  const double u = plain_wall_u();
  const double expected = u * 1.0 * 20.0;  // U·L·ΔT
  EXPECT_NEAR(st.indicators.balance[4][0], expected, 1e-4 * expected);
  EXPECT_NEAR(st.indicators.k_eff, u, 1e-4 * u);
  EXPECT_NEAR(st.checked.ka, u, 1e-5 * u);
  EXPECT_NEAR(st.indicators.beta_l, 1.0, 1e-4);
}

// Layered walls in which thin, very conductive layers lie next to thick ones.
// The float system leaves their balance open by up to a few 1e-4 of the flow;
// the correction after the solve must close it, and the flow must be the
// one-dimensional U·L·ΔT (the mesh of a layered wall carries it exactly).
struct LayeredCase {
  const char* name;
  std::vector<double> thickness;  // from the indoor side
  std::vector<char> symbols;
  std::vector<std::pair<char, const char*>> values;  // conductivity texts
  std::vector<double> widths;
  float t_in, t_out;
};

class ThinLayerWall : public Calculation, public ::testing::WithParamInterface<LayeredCase> {};

TEST_P(ThinLayerWall, ClosesItsBalanceAtTheOneDimensionalFlow) {
  const LayeredCase& c = GetParam();
  for (const auto& [sym, text] : c.values) st.mat_rows[static_cast<size_t>(symbol_index(sym))].value = text;
  st.input.t_in = st.input.t_in2 = c.t_in;
  st.input.t_out = st.input.t_out2 = c.t_out;
  std::vector<double> heights(c.thickness.rbegin(), c.thickness.rend());
  std::vector<std::string> rows;
  rows.push_back("Z" + std::string(c.widths.size(), 'X') + "Z");
  for (auto it = c.symbols.rbegin(); it != c.symbols.rend(); ++it)
    rows.push_back("Z" + std::string(c.widths.size(), *it) + "Z");
  rows.push_back("Z" + std::string(c.widths.size(), 'V') + "Z");
  build_model(st, form, c.widths, heights, rows);
  double width = 0;
  for (double w : c.widths) width += w;
  check_and_prepare(strprintf("%g", width).c_str());
  runQZ2D(st);
  ASSERT_TRUE(st.solution.converged);
  const double u = st.checked.sc_x[1].u;  // the section's own U-value, air layers included
  const double expected = u * width * std::fabs(c.t_in - c.t_out);
  const double gain = st.indicators.balance[4][0];
  const double loss = st.indicators.balance[4][1];
  EXPECT_GE(st.solution.corrections, 1)
      << "the solver's own solution closes this balance; the case no longer tests the correction";
  EXPECT_LE(std::fabs(gain + loss), 1e-4 * gain) << "gain " << gain << " loss " << loss;
  EXPECT_NEAR(gain, expected, 1e-4 * expected);
  EXPECT_NEAR(-loss, expected, 1e-4 * expected);
  EXPECT_NEAR(st.indicators.beta_l, 1.0, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(ThinConductiveLayers, ThinLayerWall,
                         ::testing::Values(
                             // Summer conditions: the outdoor side is the warmer one.
                             LayeredCase{"thin_sheet_behind_insulation",
                                         {0.00899, 0.092, 0.0541, 0.0158, 0.162},
                                         {'Q', 'H', 'D', 'T', '9'},
                                         {{'Q', "25.9"}, {'H', "10.4"}, {'D', "0.0246"}, {'9', "6.37"}},
                                         {0.25, 0.25},
                                         0.0f,
                                         30.0f},
                             LayeredCase{"steel_faced_panel",
                                         {0.0006, 0.1, 0.0006},
                                         {'A', '8', 'A'},
                                         {{'A', "50"}, {'8', "0.035"}},
                                         {0.5, 0.5},
                                         20.0f,
                                         0.0f}),
                         [](const ::testing::TestParamInfo<LayeredCase>& row) { return std::string(row.param.name); });

TEST_F(Calculation, GainsEqualLossesAndTheSecondSurfacesStayEmpty) {
  build_bridge(false);
  runQZ2D(st);
  ASSERT_TRUE(st.solution.converged);
  const float gain = st.indicators.balance[0][0];
  EXPECT_GT(gain, 0.0f);
  EXPECT_EQ(st.indicators.balance[0][1], 0.0f) << "no heat leaves through the indoor surface";
  EXPECT_EQ(st.indicators.balance[2][0], 0.0f) << "no heat enters through the outdoor surface";
  EXPECT_NEAR(st.indicators.balance[2][1], -gain, 1e-5 * gain);
  for (int side = 0; side < 2; ++side) {
    EXPECT_EQ(st.indicators.balance[1][side], 0.0f);
    EXPECT_EQ(st.indicators.balance[3][side], 0.0f);
  }
  EXPECT_FLOAT_EQ(st.indicators.balance[4][0], gain);
  EXPECT_FLOAT_EQ(st.indicators.balance[4][1], st.indicators.balance[2][1]);
  // A thermal bridge raises the flow above the one-dimensional one.
  EXPECT_GT(st.indicators.beta_l, 1.0f);
}

TEST_F(Calculation, AirTemperaturesOnlyScaleTheResult) {
  build_bridge(false);
  runQZ2D(st);
  ASSERT_TRUE(st.solution.converged);
  const std::vector<float> tem20(st.solution.tem.vec());
  const float gain20 = st.indicators.balance[4][0];
  const float k20 = st.indicators.k_eff;
  st.input.t_in = 10.0f;
  st.input.t_out = -5.0f;
  runQZ2D(st);
  ASSERT_TRUE(st.solution.converged);
  ASSERT_EQ(st.solution.tem.size(), static_cast<int>(tem20.size()));
  for (int n = 0; n < st.mesh.nnode; ++n) {
    double theta = tem20[static_cast<size_t>(n)] / 20.0;
    EXPECT_NEAR(st.solution.tem[n], -5.0 + 15.0 * theta, 1e-4) << "node " << n;
  }
  EXPECT_NEAR(st.indicators.balance[4][0], gain20 * 15.0 / 20.0, 1e-5 * gain20);
  EXPECT_NEAR(st.indicators.k_eff, k20, 1e-5 * k20);
}

TEST_F(Calculation, MirroredModelGivesMirroredTemperatures) {
  build_bridge(false);
  runQZ2D(st);
  ASSERT_TRUE(st.solution.converged);
  const int cnx = st.mesh.cnx, cny = st.mesh.cny;
  const std::vector<float> xxl(st.mesh.xxl.vec());
  std::vector<std::vector<float>> t(static_cast<size_t>(cnx), std::vector<float>(static_cast<size_t>(cny)));
  for (int k = 0; k < cnx; ++k)
    for (int l = 0; l < cny; ++l) t[static_cast<size_t>(k)][static_cast<size_t>(l)] = node_t(k, l);
  const float gain = st.indicators.balance[4][0];

  build_bridge(true);
  runQZ2D(st);
  ASSERT_TRUE(st.solution.converged);
  ASSERT_EQ(st.mesh.cnx, cnx);
  ASSERT_EQ(st.mesh.cny, cny);
  for (int k = 0; k < cnx; ++k) ASSERT_FLOAT_EQ(st.mesh.xxl[k], xxl[static_cast<size_t>(cnx - 1 - k)]) << k;
  // Node k is the right end of column k; its mirror is the right end of
  // column cnx - 2 - k.
  for (int k = 0; k <= cnx - 2; ++k)
    for (int l = 0; l < cny; ++l)
      EXPECT_NEAR(node_t(cnx - 2 - k, l), t[static_cast<size_t>(k)][static_cast<size_t>(l)], 1e-4)
          << "node " << k << "," << l;
  EXPECT_NEAR(st.indicators.balance[4][0], gain, 1e-5 * gain);
}

TEST_F(Calculation, LogsTheHeatBalance) {
  build_plain_wall();
  runQZ2D(st);
  ASSERT_TRUE(st.solution.converged);
  ASSERT_EQ(log.size(), 12u);
  const std::string rule(56, '-');
  EXPECT_EQ(log[0], "計算開始時刻 12:34:56");
  EXPECT_EQ(log[1], "計算終了！");
  EXPECT_EQ(log[2], "計算終了時刻 12:34:56");
  EXPECT_EQ(log[3], rule);
  EXPECT_EQ(log[4], "　　熱収支");
  EXPECT_EQ(log[5], "          　　                  　 　　gain　　       loss [W]");
  EXPECT_EQ(log[6], strprintf("室内側熱伝達境界１　=    %10.2f     %10.2f",
                              static_cast<double>(st.indicators.balance[0][0]), 0.0));
  EXPECT_EQ(log[7], "室内側熱伝達境界２　=          0.00           0.00");
  EXPECT_EQ(log[8], strprintf("外気側熱伝達境界１　=    %10.2f     %10.2f", 0.0,
                              static_cast<double>(st.indicators.balance[2][1])));
  EXPECT_EQ(log[9], "外気側熱伝達境界２　=          0.00           0.00");
  EXPECT_EQ(log[10], rule);
  EXPECT_EQ(log[11], strprintf("　　合　　計　　　　　　　=    %10.2f     %10.2f",
                               static_cast<double>(st.indicators.balance[4][0]),
                               static_cast<double>(st.indicators.balance[4][1])));
  // 0.6 W/(m²K) or so over 1 m and 20 K: the gain is printed in its field of ten.
  EXPECT_NE(log[6].find("     1"), std::string::npos) << log[6];
}

TEST_F(Calculation, DefaultTimeIsHoursMinutesSeconds) {
  build_plain_wall();
  st.cb.now_text = nullptr;
  runQZ2D(st);
  ASSERT_FALSE(log.empty());
  EXPECT_TRUE(std::regex_match(log[0], std::regex("計算開始時刻 [0-2][0-9]:[0-5][0-9]:[0-5][0-9]"))) << log[0];
}

// Everything a refused calculation must leave as it was.
struct Snapshot {
  int cnx, cny, nnode;
  bool calc_alloc;
  std::vector<float> xxl, yyl, tem;
  std::vector<int8_t> cmodel;
  std::vector<int32_t> ml;
  float balance[5][2];
  float k_eff, beta_l, beta;
  std::vector<float> values;

  explicit Snapshot(const ModelState& st)
      : cnx(st.mesh.cnx),
        cny(st.mesh.cny),
        nnode(st.mesh.nnode),
        calc_alloc(st.calc_alloc),
        xxl(st.mesh.xxl.vec()),
        yyl(st.mesh.yyl.vec()),
        tem(st.solution.tem.vec()),
        cmodel(st.mesh.cmodel.data(), st.mesh.cmodel.data() + st.mesh.cnx * st.mesh.cny),
        ml(st.mesh.ml.data(), st.mesh.ml.data() + st.mesh.cnx * st.mesh.cny),
        k_eff(st.indicators.k_eff),
        beta_l(st.indicators.beta_l),
        beta(st.indicators.beta) {
    for (int i = 0; i < 5; ++i) {
      balance[i][0] = st.indicators.balance[i][0];
      balance[i][1] = st.indicators.balance[i][1];
    }
    for (const mat_data& m : st.input.mat_table) values.push_back(m.value);
  }
  void expect_same(const ModelState& st) const {
    Snapshot now(st);
    EXPECT_EQ(now.cnx, cnx);
    EXPECT_EQ(now.cny, cny);
    EXPECT_EQ(now.nnode, nnode);
    EXPECT_EQ(now.calc_alloc, calc_alloc);
    EXPECT_EQ(now.xxl, xxl);
    EXPECT_EQ(now.yyl, yyl);
    EXPECT_EQ(now.tem, tem);
    EXPECT_EQ(now.cmodel, cmodel);
    EXPECT_EQ(now.ml, ml);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(now.balance[i][0], balance[i][0]) << "pair " << i;
      EXPECT_EQ(now.balance[i][1], balance[i][1]) << "pair " << i;
    }
    EXPECT_EQ(now.k_eff, k_eff);
    EXPECT_EQ(now.beta_l, beta_l);
    EXPECT_EQ(now.beta, beta);
    EXPECT_EQ(now.values, values);
  }
};

TEST_F(Calculation, BadValueTextLeavesThePreviousResults) {
  build_plain_wall();
  runQZ2D(st);
  ASSERT_TRUE(st.solution.converged);
  Snapshot before(st);
  log.clear();
  st.mat_rows[static_cast<size_t>(symbol_index('Q'))].value = "1,5";
  EXPECT_THROW(runQZ2D(st), ConversionError);
  before.expect_same(st);
  EXPECT_TRUE(log.empty());
}

// A negative value given after the check reaches the calculation without
// passing the check again; the calculation refuses it too.
TEST_F(Calculation, NegativeValueOfAUsedSymbolLeavesThePreviousResults) {
  build_plain_wall();
  runQZ2D(st);
  ASSERT_TRUE(st.solution.converged);
  Snapshot before(st);
  log.clear();
  st.mat_rows[static_cast<size_t>(symbol_index('8'))].value = "-0.04";
  try {
    runQZ2D(st);
    ADD_FAILURE() << "a negative conductivity was calculated";
  } catch (const UserError& e) {
    EXPECT_STREQ(e.what(), "記号8の物性値が負の値です。物性値を確認してください。");
  }
  before.expect_same(st);
  EXPECT_TRUE(log.empty());
}

TEST_F(Calculation, ModelTooFineToDivideIsRefusedWithThePreviousResults) {
  build_plain_wall();
  runQZ2D(st);
  ASSERT_TRUE(st.solution.converged);
  Snapshot before(st);
  log.clear();
  messages.clear();
  // A 0.1 mm film on 10 m of insulation needs far more than 100 pieces.
  build_layered_wall(st, form, {0.0001, 10.0}, {'2', '8'});
  check_and_prepare("1.0");
  try {
    runQZ2D(st);
    ADD_FAILURE() << "no UserError thrown";
  } catch (const UserError& e) {
    EXPECT_EQ(std::string(e.what()), kMeshOverflowMessage);
  }
  before.expect_same(st);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages[0], " 自動分割でエラーが生じました。");
  EXPECT_TRUE(log.empty());
}

// The same film and insulation typed in millimetres: the message names the
// likely cause.
TEST_F(Calculation, ModelInMillimetresTooFineToDivideSaysSo) {
  build_layered_wall(st, form, {0.1, 10000.0}, {'2', '8'});
  check_and_prepare("1.0");
  try {
    runQZ2D(st);
    ADD_FAILURE() << "no UserError thrown";
  } catch (const UserError& e) {
    EXPECT_EQ(std::string(e.what()), std::string(kMeshOverflowMessage) + kLengthUnitHint);
  }
}

// A mesh larger than the memory can hold is refused from its subdivision,
// before the previous results are released or anything of the new mesh is
// created, and the message gives the figures that make it too large.
TEST_F(Calculation, MeshTooLargeForTheMemoryIsRefusedWithThePreviousResults) {
  build_plain_wall();
  runQZ2D(st);
  ASSERT_TRUE(st.solution.converged);
  log.clear();
  // 60 columns alternating 1.5 mm and 1.6 m (48 m, within the model's 50 m),
  // as many rows: some 2900 x 2900 cells, about 2 GB, under 512 MiB.
  std::vector<double> widths;
  for (int i = 0; i < 60; ++i) widths.push_back(i % 2 ? 1.6 : 0.0015);
  std::vector<double> heights = widths;
  std::vector<std::string> rows;
  rows.push_back("Z" + std::string(widths.size(), 'X') + "Z");
  for (size_t j = 0; j < heights.size(); ++j) rows.push_back("Z" + std::string(widths.size(), '1') + "Z");
  rows.push_back("Z" + std::string(widths.size(), 'V') + "Z");
  build_model(st, form, widths, heights, rows);
  check_and_prepare("50");
  Snapshot checked(st);
  int asked = 0;
  st.cb.available_memory = [&asked] {
    ++asked;
    return uint64_t{512} << 20;
  };
  try {
    runQZ2D(st);
    ADD_FAILURE() << "no UserError thrown";
  } catch (const UserError& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find("計算メッシュが大きすぎるため計算できません"), std::string::npos) << m;
    EXPECT_NE(m.find("使用可能なメモリ 約 0.5 GB"), std::string::npos) << m;
    EXPECT_NE(m.find("列2（1.6 m、"), std::string::npos) << m;
    EXPECT_NE(m.find("行"), std::string::npos) << m;
  }
  EXPECT_EQ(asked, 1);
  checked.expect_same(st);
  EXPECT_TRUE(log.empty());

  // The same model calculates where the memory suffices: the limit is the
  // machine's, not a fixed cap.
  build_layered_wall(st, form, kThickness, kLayers);
  check_and_prepare("1.0");
  st.cb.available_memory = [] { return uint64_t{16} << 10; };  // 16 KiB: too little even for this wall
  EXPECT_THROW(runQZ2D(st), UserError);
  st.cb.available_memory = [] { return uint64_t{1} << 30; };
  runQZ2D(st);
  EXPECT_TRUE(st.solution.converged);
}

// Models that reach the calculation in a state it cannot divide or number are
// refused before the previous results are touched.
TEST_F(Calculation, UncalculableModelsAreRefusedWithThePreviousResults) {
  struct Case {
    const char* name;
    void (*spoil)(ModelState&);
    const char* message;
  };
  const Case cases[] = {
      {"negative column width", [](ModelState& s) { s.input.xl[1] = -0.5f; },
       "寸法に0以下の値があるため計算できません。"},
      {"zero row height", [](ModelState& s) { s.input.yl[2] = 0.0f; }, "寸法に0以下の値があるため計算できません。"},
      {"material in the border ring", [](ModelState& s) { s.input.model[0][1] = 1; },
       "境界条件に不正な記号があります。VWXYZのみ指定できます。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    build_plain_wall();
    runQZ2D(st);
    ASSERT_TRUE(st.solution.converged);
    Snapshot before(st);
    log.clear();
    c.spoil(st);
    try {
      runQZ2D(st);
      ADD_FAILURE() << "no UserError thrown";
    } catch (const UserError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    before.expect_same(st);
    EXPECT_TRUE(log.empty());
  }
}

TEST_F(Calculation, FailedSolveLogsTheFailureAndKeepsTheBalance) {
  build_plain_wall();
  runQZ2D(st);
  ASSERT_TRUE(st.solution.converged);
  Snapshot before(st);
  log.clear();
  // Indoor surfaces that pass no heat leave the system without a driving
  // term: the solver cannot form its residual ratio and reports failure.
  for (int i = 0; i < st.input.nx; ++i) st.checked.ro[i][0] = 0.0f;
  runQZ2D(st);
  EXPECT_FALSE(st.solution.converged);
  EXPECT_EQ(st.solution.iterations, 0);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "計算開始時刻 12:34:56");
  EXPECT_EQ(log[1], "計算失敗！");
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(st.indicators.balance[i][0], before.balance[i][0]);
    EXPECT_EQ(st.indicators.balance[i][1], before.balance[i][1]);
  }
  EXPECT_EQ(st.indicators.k_eff, before.k_eff);
  EXPECT_EQ(st.indicators.beta_l, before.beta_l);
  EXPECT_EQ(st.indicators.beta, before.beta);
  // The mesh is that of the failed calculation; tem holds its (zero) iterate.
  EXPECT_TRUE(st.calc_alloc);
  EXPECT_EQ(st.solution.tem.size(), st.mesh.nnode);
}

TEST_F(Calculation, EqualAirTemperaturesFinishTheCalculationThenRefuseTheCoefficients) {
  build_plain_wall();
  runQZ2D(st);
  const float k_eff = st.indicators.k_eff;
  log.clear();
  st.input.t_in = 5.0f;
  st.input.t_out = 5.0f;
  EXPECT_THROW(runQZ2D(st), UserError);
  ASSERT_EQ(log.size(), 12u) << "the calculation itself is logged";
  EXPECT_EQ(log[1], "計算終了！");
  EXPECT_EQ(st.indicators.balance[4][0], 0.0f);
  EXPECT_EQ(st.indicators.k_eff, k_eff);
  for (int n = 0; n < st.mesh.nnode; ++n) ASSERT_EQ(st.solution.tem[n], 5.0f);
}

TEST_F(Calculation, WithoutAverageTransmittanceTheCoefficientsKeepTheirValues) {
  build_plain_wall();
  st.checked.ka = 0.0f;
  st.indicators.beta_l = 7.0f;
  st.indicators.beta = 8.0f;
  runQZ2D(st);
  ASSERT_TRUE(st.solution.converged);
  EXPECT_NEAR(st.indicators.k_eff, plain_wall_u(), 1e-4);
  EXPECT_EQ(st.indicators.beta_l, 7.0f);
  EXPECT_EQ(st.indicators.beta, 8.0f);
}

TEST_F(Calculation, ModelLongerThanOneMetreHasNoReferenceCoefficient) {
  build_layered_wall(st, form, kThickness, kLayers, 3, 0.5);  // 1.5 m
  check_and_prepare("1.5");
  ASSERT_EQ(st.checked.ua_1m, 0.0f);
  runQZ2D(st);
  ASSERT_TRUE(st.solution.converged);
  EXPECT_EQ(st.indicators.beta, -1.0f);
  EXPECT_NEAR(st.indicators.beta_l, 1.0, 1e-4);
}

TEST_F(Calculation, RepeatedCalculationReplacesTheMesh) {
  build_plain_wall();
  runQZ2D(st);
  const int cnx = st.mesh.cnx;
  build_bridge(false);
  runQZ2D(st);
  ASSERT_TRUE(st.solution.converged);
  EXPECT_NE(st.mesh.cnx, cnx);
  EXPECT_EQ(st.mesh.xxl.size(), st.mesh.cnx);
  EXPECT_EQ(st.mesh.cmodel.cols(), st.mesh.cnx);
  EXPECT_EQ(st.mesh.ml.cols(), st.mesh.cnx);
  EXPECT_EQ(st.solution.tem.size(), st.mesh.nnode);
}

TEST(CalculationRefused, WithoutAModel) {
  ModelState st;
  set_test_materials(st);
  EXPECT_THROW(runQZ2D(st), UserError);
  EXPECT_FALSE(st.calc_alloc);
}

// ---- the coldest indoor surface point ----

// The lowest temperature among the nodes that touch an indoor air cell (V),
// found without the search.
float coldest_indoor_node(const ModelState& st, int& ck, int& cl) {
  float m = 1e30f;
  for (int l = 0; l < st.mesh.cny - 1; ++l)
    for (int k = 0; k < st.mesh.cnx - 1; ++k) {
      if (st.mesh.ml[k][l] < 0) continue;
      bool indoor = st.mesh.cmodel[k][l] == -kSymV || st.mesh.cmodel[k + 1][l] == -kSymV ||
                    st.mesh.cmodel[k][l + 1] == -kSymV || st.mesh.cmodel[k + 1][l + 1] == -kSymV;
      float t = nodeTemperature(st, k, l);
      if (indoor && t < m) {
        m = t;
        ck = k;
        cl = l;
      }
    }
  return m;
}

struct ColdCase {
  const char* name;
  int wall_type;
  std::vector<double> widths, heights;
  std::vector<std::string> rows;
};

class ColdestSurfacePoint : public ::testing::TestWithParam<ColdCase> {};

TEST_P(ColdestSurfacePoint, IsTheColdestIndoorNode) {
  const ColdCase& c = GetParam();
  ModelState st;
  MainFormState form;
  set_test_materials(st);
  build_model(st, form, c.widths, c.heights, c.rows);
  model_check(st, form);
  ASSERT_EQ(st.checked.wall_type, c.wall_type);
  form.Edit3 = "50";
  form.Edit4 = "1";
  form.Edit5 = "1";
  average_transmittance_step(st, form);
  runQZ2D(st);
  ASSERT_TRUE(st.solution.converged);

  MinSurfacePoint p = findMinSurfaceTemperature(st);
  ASSERT_TRUE(p.found);
  int k = -1, l = -1;
  float coldest = coldest_indoor_node(st, k, l);
  EXPECT_FLOAT_EQ(p.temperature, coldest);
  EXPECT_FLOAT_EQ(nodeTemperature(st, p.i, p.j), p.temperature);
  EXPECT_LT(p.temperature, st.input.t_in);
  EXPECT_GT(p.temperature, st.input.t_out);
  // Position from the left and from the top edge.
  float X = 0, Y = 0, T = 0;
  for (int i = 0; i <= p.i; ++i) X += st.mesh.xxl[i];
  for (int j = 0; j <= p.j; ++j) Y += st.mesh.yyl[j];
  for (int j = 0; j < st.mesh.cny; ++j) T += st.mesh.yyl[j];
  EXPECT_FLOAT_EQ(p.x, X);
  EXPECT_FLOAT_EQ(p.y, T - Y);
}

INSTANTIATE_TEST_SUITE_P(
    WallTypes, ColdestSurfacePoint,
    ::testing::Values(
        // Indoor air below: the bridge column's lower face is coldest.
        ColdCase{"PlainWallIndoorBelow",
                 1,
                 {0.3, 0.1, 0.6},
                 {0.1, 0.08, 0.12},
                 {"ZXXXZ", "Z111Z", "Z818Z", "Z111Z", "ZVVVZ"}},
        // Indoor air above.
        ColdCase{"PlainWallIndoorAbove",
                 -1,
                 {0.3, 0.1, 0.6},
                 {0.12, 0.08, 0.1},
                 {"ZVVVZ", "Z111Z", "Z818Z", "Z111Z", "ZXXXZ"}},
        ColdCase{"TJunction", 2, {1.0, 0.5, 0.2, 0.5, 1.0}, {0.2, 0.5}, {"ZXXXXXZ", "Z11133Z", "ZVV2VVZ", "ZVVZVVZ"}},
        ColdCase{
            "Corner", 3, {0.3, 0.2, 0.5, 0.5}, {0.2, 0.5, 0.5}, {"ZXXXXZ", "XX111Z", "XX3VVZ", "XX3VVZ", "ZXZVVZ"}}),
    [](const ::testing::TestParamInfo<ColdCase>& i) { return std::string(i.param.name); });

TEST_F(Calculation, ColdestPointOfTheLowerFaceLiesAtTheBottomEdge) {
  build_bridge(false);
  runQZ2D(st);
  MinSurfacePoint p = findMinSurfaceTemperature(st);
  ASSERT_TRUE(p.found);
  EXPECT_EQ(p.j, 0);            // the node row on the indoor face
  EXPECT_NEAR(p.y, 0.3, 1e-6);  // the whole height below the top edge
  // Under the bridge column (0.3 .. 0.4 m from the left).
  EXPECT_GE(p.x, 0.3f - 1e-6f);
  EXPECT_LE(p.x, 0.4f + 1e-6f);
}

TEST_F(Calculation, OtherWallTypesHaveNoSearch) {
  build_bridge(false);
  runQZ2D(st);
  for (int type : {0, 4, -2}) {
    st.checked.wall_type = type;
    EXPECT_FALSE(findMinSurfaceTemperature(st).found) << type;
  }
}

TEST(NodeTemperature, OutsideTheMeshOrWithoutNodeIsAbsent) {
  ModelState st;
  st.mesh.cnx = 2;
  st.mesh.cny = 2;
  alloc_int_2D(2, 2, st.mesh.ml, "ml");
  st.mesh.ml.fill(-1);
  st.mesh.ml[1][0] = 0;
  alloc_float_1D(1, st.solution.tem, "tem");
  st.solution.tem[0] = 12.5f;
  float t = 0;
  EXPECT_TRUE(node_temperature(st, 1, 0, t));
  EXPECT_EQ(t, 12.5f);
  struct Case {
    const char* what;
    int i, j;
  };
  for (Case c : {Case{"no node", 0, 0}, Case{"left of the mesh", -1, 0}, Case{"above the mesh", 1, 2},
                 Case{"right of the mesh", 2, 0}}) {
    EXPECT_FALSE(node_temperature(st, c.i, c.j, t)) << c.what;
    EXPECT_EQ(t, kNoTemperature) << c.what;
    EXPECT_EQ(nodeTemperature(st, c.i, c.j), -9999.0f) << c.what;
  }
}

}  // namespace
}  // namespace qz1
