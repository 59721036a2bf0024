// Whole runs of qz1-batch on small model files: the indicators, the heat
// balance, the temperature field at probe points, the report and the text
// output, checked against one-dimensional heat flow where it is exact.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <ostream>

#include "cli/batch_runner.h"
#include "cli/json_value.h"
#include "cli/model_files.h"
#include "text/sjis.h"

namespace qz1::test {
namespace {

constexpr double kRsi = 0.11;  // V
constexpr double kRse = 0.04;  // X

// The wall used by most tests, from the indoor side: 0.1 m concrete (1.6),
// 0.05 m insulation (0.04), 0.012 m board (0.17); two columns of 0.5 m.
const std::vector<double> kLayers = {0.1, 0.05, 0.012};
const std::vector<double> kLambda = {1.6, 0.04, 0.17};

double layered_resistance(const std::vector<double>& d, const std::vector<double>& lambda) {
  double r = kRsi + kRse;
  for (size_t k = 0; k < d.size(); ++k) r += d[k] / lambda[k];
  return r;
}

// The 1-D temperature at height y above the indoor surface of the layered wall.
double layered_temperature(double y, double t_in, double t_out) {
  const double q = (t_in - t_out) / layered_resistance(kLayers, kLambda);
  double r = kRsi;
  double base = 0;
  for (size_t k = 0; k < kLayers.size(); ++k) {
    double part = std::min(std::max(y - base, 0.0), kLayers[k]);
    r += part / kLambda[k];
    base += kLayers[k];
  }
  return t_in - q * r;
}

class BatchRunTest : public ::testing::Test {
 protected:
  std::string write_model(const ModelFileContent& content, const std::string& name = "wall.qz1") {
    std::string path = dir_.file(name);
    write_file(path, model_file_bytes(content));
    return path;
  }
  // Runs with --json and parses stdout; the run must succeed.
  JsonValue run_json(std::vector<std::string> args) {
    args.push_back("--json");
    BatchOutput r = run_batch(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "") << "a clean run writes nothing to stderr";
    return parse_json(r.out);
  }
  TempDir dir_;
};

TEST_F(BatchRunTest, LayeredWallReproducesTheOneDimensionalUValue) {
  const std::string model = write_model(layered_wall(kLayers, "123"));
  JsonValue j = run_json({model});
  const double u = 1.0 / layered_resistance(kLayers, kLambda);

  EXPECT_EQ(j["wall_type"].number(), 1);
  EXPECT_EQ(j["model_file"].string(), model);
  // Column sections 1 and 2 are the through-sections, numbered by column.
  const JsonValue& cols = j["sections"]["columns"];
  ASSERT_EQ(cols.size(), 4u);
  for (size_t i : {1u, 2u}) {
    EXPECT_EQ(cols[i]["index"].number(), i);
    EXPECT_EQ(cols[i]["number"].number(), i);
    EXPECT_EQ(cols[i]["type"].number(), 3);
    EXPECT_NEAR(cols[i]["u"].number(), u, 1e-5);
  }
  EXPECT_TRUE(cols[0]["u"].is_null());
  EXPECT_EQ(j["sections"]["rows"].size(), 5u);

  EXPECT_NEAR(j["ka"].number(), u, 1e-5);
  EXPECT_NEAR(j["u_rep"].number(), u, 1e-5);
  EXPECT_NEAR(j["wall_len"].number(), 1.0, 1e-6);
  EXPECT_NEAR(j["ua_1m"].number(), u, 1e-5);
  EXPECT_TRUE(j["converged"].boolean());
  EXPECT_TRUE(j["failure"].is_null()) << "a calculation that passed has no failure";
  EXPECT_GT(j["mesh"]["nnode"].number(), 0);
  EXPECT_GT(j["iterations"].number(), 0);

  // Two-dimensional heat flow through a homogeneous layered wall is the 1-D
  // flow: K equals KA and both coefficients are 1.
  EXPECT_NEAR(j["k_eff"].number(), u, 1e-4);
  EXPECT_NEAR(j["beta_l"].number(), 1.0, 1e-4);
  EXPECT_NEAR(j["beta"].number(), 1.0, 1e-4);

  // Heat balance: the indoor gain is U·width·ΔT and leaves through X.
  const JsonValue& hb = j["heat_balance"];
  EXPECT_NEAR(hb["V"]["gain"].number(), u * 1.0 * 20.0, 1e-3);
  EXPECT_NEAR(hb["X"]["loss"].number(), -u * 1.0 * 20.0, 1e-3);
  EXPECT_NEAR(hb["total"]["gain"].number(), -hb["total"]["loss"].number(), 1e-3);
  EXPECT_EQ(hb["W"]["gain"].number(), 0);
  EXPECT_EQ(hb["Y"]["loss"].number(), 0);

  // The coldest indoor surface point lies on the lower face; fRsi = 1 - U·Rsi.
  const JsonValue& c = j["coldest_surface_point"];
  EXPECT_EQ(c["y"].number(), 0.0);
  EXPECT_GE(c["x"].number(), 0.0);
  EXPECT_LE(c["x"].number(), 1.0 + 1e-6);
  EXPECT_NEAR(c["temperature"].number(), 20.0 - 20.0 * u * kRsi, 2e-3);
  EXPECT_NEAR(c["f_rsi"].number(), 1.0 - u * kRsi, 1e-4);

  // The calculation log ends with the heat balance.
  ASSERT_GT(j["log"].size(), 0u);
  EXPECT_EQ(j["log"][0].string().rfind("計算開始時刻 ", 0), 0u);
  EXPECT_TRUE(j["messages"].size() == 0);
  EXPECT_TRUE(j["report"].is_null());
}

struct ProbeCase {
  const char* name;
  double x, y;
};

void PrintTo(const ProbeCase& c, std::ostream* os) {
  *os << c.name;
}

class BatchProbe : public BatchRunTest, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(BatchProbe, MatchesTheLinearProfileOfTheLayers) {
  const ProbeCase& p = GetParam();
  const std::string model = write_model(layered_wall(kLayers, "123"));
  const std::string point = std::to_string(p.x) + "," + std::to_string(p.y);
  for (auto [t_in, t_out] : {std::pair{20.0, 0.0}, std::pair{22.5, -7.5}}) {
    JsonValue j = run_json({model, "--t-in", std::to_string(t_in), "--t-out", std::to_string(t_out), "--probe", point});
    ASSERT_EQ(j["probes"].size(), 1u);
    const JsonValue& r = j["probes"][0];
    EXPECT_EQ(r["point"].string(), point);
    ASSERT_FALSE(r["temperature"].is_null()) << r["reason"].string();
    EXPECT_NEAR(r["temperature"].number(), layered_temperature(p.y, t_in, t_out), 2e-3 * (t_in - t_out) / 20.0)
        << "t_in " << t_in << " t_out " << t_out;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Points, BatchProbe,
    ::testing::Values(ProbeCase{"indoor_surface", 0.25, 0.0}, ProbeCase{"inside_concrete", 0.3, 0.037},
                      ProbeCase{"concrete_insulation_interface", 0.8, 0.1}, ProbeCase{"inside_insulation", 0.7, 0.1234},
                      ProbeCase{"on_the_column_boundary", 0.5, 0.14}, ProbeCase{"outdoor_surface_corner", 1.0, 0.162}),
    [](const ::testing::TestParamInfo<ProbeCase>& i) { return std::string(i.param.name); });

TEST_F(BatchRunTest, ProbesOutsideTheWallGiveNullWithAReason) {
  const std::string model = write_model(layered_wall(kLayers, "123"));
  JsonValue j = run_json({model, "--probe", "1.5,0.05", "--probe", "0.25,-0.01", "--probe", "0.25,0.05"});
  ASSERT_EQ(j["probes"].size(), 3u);
  for (size_t k : {0u, 1u}) {
    EXPECT_TRUE(j["probes"][k]["temperature"].is_null());
    EXPECT_NE(j["probes"][k]["reason"].string().find("outside the model"), std::string::npos);
  }
  EXPECT_FALSE(j["probes"][2]["temperature"].is_null());
  EXPECT_FALSE(j["probes"][2].has("reason"));
}

TEST_F(BatchRunTest, ProbeInAnAirCellInsideTheModelHasNoTemperature) {
  // A notch of outdoor air cut into the outer layer of the right column.
  ModelFileContent s = layered_wall({0.1, 0.05}, "12");
  s.rows[1][2] = 'X';  // top inner row, second column: outdoor air
  const std::string model = write_model(s);
  JsonValue j = run_json({model, "--probe", "0.75,0.13", "--probe", "0.25,0.13"});
  EXPECT_EQ(j["wall_type"].number(), 1);
  EXPECT_TRUE(j["probes"][0]["temperature"].is_null());
  EXPECT_NE(j["probes"][0]["reason"].string().find("symbol X"), std::string::npos) << j["probes"][0]["reason"].string();
  // Beside the notch the outer layer still has its temperatures.
  EXPECT_FALSE(j["probes"][1]["temperature"].is_null());
}

// A steel column through the insulation: a thermal bridge.
ModelFileContent steel_bridge() {
  ModelFileContent s;
  s.widths = {0.5, 0.01, 0.5};
  s.heights = {0.012, 0.05, 0.1};
  s.rows = {"ZXXXZ", "Z333Z", "Z242Z", "Z111Z", "ZVVVZ"};
  s.pitch = 1.2;
  s.rep_section = 1;
  s.model_type = 1;
  return s;
}

TEST_F(BatchRunTest, ThermalBridgeRaisesTheHeatFlowAboveTheParallelPaths) {
  const std::string model = write_model(steel_bridge());
  JsonValue j = run_json({model});
  const double u = 1.0 / layered_resistance(kLayers, kLambda);
  const double u_steel = 1.0 / layered_resistance(kLayers, {1.6, 50.0, 0.17});

  EXPECT_EQ(j["wall_type"].number(), 1);
  EXPECT_NEAR(j["sections"]["columns"][2]["u"].number(), u_steel, 1e-4);
  // KA over the pitch of 1.2 m: the modelled 1.01 m plus 0.19 m of the
  // representative section.
  EXPECT_NEAR(j["ka"].number(), (u * 0.5 + u_steel * 0.01 + u * 0.5 + u * 0.19) / 1.2, 1e-4);
  // Lateral heat flow only adds conductance to the parallel paths.
  EXPECT_GT(j["beta_l"].number(), 1.001);
  EXPECT_GT(j["k_eff"].number(), j["ka"].number());
  // The modelled wall is longer than 1 m: β is not defined.
  EXPECT_TRUE(j["beta"].is_null());
  EXPECT_EQ(j["beta_undefined"].string(), "モデルが１ｍより長いため定義できません。");
  // The coldest indoor point sits at the foot of the steel column.
  const JsonValue& c = j["coldest_surface_point"];
  EXPECT_EQ(c["y"].number(), 0.0);
  EXPECT_GE(c["x"].number(), 0.5 - 1e-6);
  EXPECT_LE(c["x"].number(), 0.51 + 1e-6);
  EXPECT_LT(c["temperature"].number(), 20.0 - 20.0 * u * kRsi - 0.1);
  EXPECT_NEAR(c["f_rsi"].number(), c["temperature"].number() / 20.0, 1e-6);
}

TEST_F(BatchRunTest, ProbesAcrossTheThermalBridgeAreMirrorSymmetricAndHitTheNodes) {
  const std::string model = write_model(steel_bridge());
  // The model is symmetric about x = 0.505 m.
  const std::vector<std::pair<double, double>> offsets = {{0.3, 0.03}, {0.003, 0.03}, {0.2, 0.155}, {0.004, 0.11}};
  std::vector<std::string> args = {model};
  for (auto [d, y] : offsets) {
    args.insert(args.end(), {"--probe", std::to_string(0.505 - d) + "," + std::to_string(y)});
    args.insert(args.end(), {"--probe", std::to_string(0.505 + d) + "," + std::to_string(y)});
  }
  JsonValue first = run_json(args);
  const JsonValue& c = first["coldest_surface_point"];
  args.insert(args.end(), {"--probe", std::to_string(c["x"].number()) + "," + std::to_string(c["y"].number())});
  JsonValue j = run_json(args);
  const JsonValue& p = j["probes"];
  ASSERT_EQ(p.size(), 2 * offsets.size() + 1);
  for (size_t k = 0; k < offsets.size(); ++k) {
    ASSERT_FALSE(p[2 * k]["temperature"].is_null());
    ASSERT_FALSE(p[2 * k + 1]["temperature"].is_null());
    EXPECT_NEAR(p[2 * k]["temperature"].number(), p[2 * k + 1]["temperature"].number(), 1e-3)
        << p[2 * k]["point"].string() << " against " << p[2 * k + 1]["point"].string();
  }
  // A probe on the coldest node reads that node's temperature.
  EXPECT_NEAR(p[2 * offsets.size()]["temperature"].number(), c["temperature"].number(), 1e-4);
  // The steel carries the cold inwards: at the same depth the wall is colder
  // next to it than far from it.
  EXPECT_LT(p[2]["temperature"].number(), p[0]["temperature"].number());
}

TEST_F(BatchRunTest, OverridesReplaceTheFieldsOfTheModelFile) {
  const std::string model = write_model(steel_bridge());
  const double u = 1.0 / layered_resistance(kLayers, kLambda);
  const double u_steel = 1.0 / layered_resistance(kLayers, {1.6, 50.0, 0.17});
  JsonValue j = run_json({model, "--pitch", "3.1", "--model-type=3", "--rep-section", "2"});
  EXPECT_NEAR(j["pitch"].number(), 3.1, 1e-6);
  EXPECT_EQ(j["model_type"].number(), 3);
  EXPECT_EQ(j["rep_section"].number(), 2);
  EXPECT_NEAR(j["wall_len"].number(), 3.03, 1e-5);
  EXPECT_NEAR(j["u_rep"].number(), u_steel, 1e-4);
  // The modelled sections count three times; the rest of the pitch (0.07 m)
  // takes the U-value of section 2, the steel.
  EXPECT_NEAR(j["ka"].number(), (3 * (u * 1.0 + u_steel * 0.01) + u_steel * 0.07) / 3.1, 1e-4);
}

TEST_F(BatchRunTest, TemperaturesScaleTheFieldButNotTheCoefficients) {
  const std::string model = write_model(steel_bridge());
  JsonValue a = run_json({model});
  JsonValue b = run_json({model, "--t-in", "21", "--t-out=-9"});
  EXPECT_EQ(b["t_in"].number(), 21);
  EXPECT_EQ(b["t_out"].number(), -9);
  EXPECT_NEAR(b["beta_l"].number(), a["beta_l"].number(), 1e-5);
  EXPECT_NEAR(b["k_eff"].number(), a["k_eff"].number(), 1e-5);
  EXPECT_NEAR(b["heat_balance"]["V"]["gain"].number(), a["heat_balance"]["V"]["gain"].number() * 1.5, 1e-3);
  EXPECT_NEAR(b["coldest_surface_point"]["f_rsi"].number(), a["coldest_surface_point"]["f_rsi"].number(), 1e-5);
  EXPECT_NEAR(b["coldest_surface_point"]["temperature"].number(),
              -9 + 30 * a["coldest_surface_point"]["f_rsi"].number(), 2e-3);
}

// The limits of the accepted temperatures are themselves accepted, and the
// coefficients do not depend on where the temperatures lie.
TEST_F(BatchRunTest, TemperaturesAtTheLimitsGiveTheSameCoefficients) {
  const std::string model = write_model(steel_bridge());
  JsonValue a = run_json({model});
  JsonValue b = run_json({model, "--t-in", "100", "--t-out=-100"});
  EXPECT_EQ(b["t_in"].number(), 100);
  EXPECT_EQ(b["t_out"].number(), -100);
  EXPECT_NEAR(b["beta_l"].number(), a["beta_l"].number(), 1e-4);
  EXPECT_NEAR(b["k_eff"].number(), a["k_eff"].number(), 1e-4);
}

TEST_F(BatchRunTest, MaterialFileReplacesTheModelFilesMaterials) {
  const std::string model = write_model(layered_wall(kLayers, "123"));
  MaterialSet m = standard_materials();
  m.values[2] = 0.02f;  // a better insulation
  const std::string mdf = dir_.file("better.mdf");
  write_file(mdf, material_file_bytes(m));
  JsonValue j = run_json({model, "--materials", mdf});
  const double u = 1.0 / layered_resistance(kLayers, {1.6, 0.02, 0.17});
  EXPECT_NEAR(j["ka"].number(), u, 1e-5);
  EXPECT_NEAR(j["k_eff"].number(), u, 1e-4);
}

TEST_F(BatchRunTest, JsonStringsAreEscaped) {
  // A file name with a quote, a backslash, a tab and a byte that is not UTF-8.
  const std::string name = "we\"ird\\na\tme\xff.qz1";
  const std::string model = write_model(layered_wall({0.1}, "1"), name);
  BatchOutput r = run_batch({model, "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  JsonValue j = parse_json(r.out);
  EXPECT_EQ(j["model_file"].string(), dir_.file("we\"ird\\na\tme\xEF\xBF\xBD.qz1"));
}

TEST_F(BatchRunTest, ReportIsWrittenInShiftJisWithCrLf) {
  const std::string model = write_model(layered_wall(kLayers, "123"));
  const std::string out = dir_.file("result.out");
  JsonValue j = run_json({model, "--report", out});
  EXPECT_EQ(j["report"].string(), out);
  ASSERT_TRUE(file_exists(out));
  const std::string bytes = read_bytes(out);
  const std::string text = sjis_to_utf8(bytes);
  EXPECT_EQ(text.rfind("モデルパターン\r\n", 0), 0u);
  EXPECT_NE(text.find("熱流の計算結果\r\n"), std::string::npos);
  EXPECT_EQ(text.find("\n"), text.find("\r\n") + 1) << "line ends are CR LF";
}

TEST_F(BatchRunTest, ReportThatCannotBeWrittenFailsAndLeavesNoFile) {
  const std::string model = write_model(layered_wall(kLayers, "123"));
  const std::string out = dir_.file("no_such_dir/result.out");
  BatchOutput r = run_batch({model, "--report", out});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("writing the report"), std::string::npos) << r.err;
  EXPECT_FALSE(file_exists(out));
}

TEST_F(BatchRunTest, TextOutputShowsTheIndicatorsAndTheLog) {
  const std::string model = write_model(steel_bridge());
  BatchOutput r = run_batch({model, "--probe", "0.25,0.05", "--probe", "2,2"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  for (const char* s : {"wall type: 1 (plain wall, indoor air below)", "※平均熱貫流率 KA： ", "※熱橋係数 βl： ",
                        "※実質熱貫流率 K： ", "※基準熱橋係数 β： モデルが１ｍより長いため定義できません。",
                        "coldest surface point: x 0.5", "probe 0.25,0.05: ", "probe 2,2: no temperature (outside",
                        "V 室内側熱伝達境界１", "計算終了！", "計算開始時刻 "})
    EXPECT_NE(r.out.find(s), std::string::npos) << "missing: " << s << "\n" << r.out;
  // Column 2 (the steel) is listed with its number and type.
  EXPECT_NE(r.out.find("column    2  number    2  type 3  U "), std::string::npos) << r.out;
}

// A sandwich panel: 0.6 mm steel sheets on both faces of 0.1 m insulation. The
// float solution alone leaves its balance open by about 3 % of the flow; the
// correction closes it and the flow is the panel's U·width·ΔT again. Both
// outputs say that the correction ran.
TEST_F(BatchRunTest, SteelFacedPanelIsCorrectedToItsOneDimensionalFlow) {
  const std::vector<double> layers = {0.0006, 0.1, 0.0006};
  const std::string model = write_model(layered_wall(layers, "424"));
  const double u = 1.0 / layered_resistance(layers, {50.0, 0.04, 50.0});
  JsonValue j = run_json({model});
  EXPECT_GE(j["corrections"].number(), 1);
  EXPECT_GT(j["correction_iterations"].number(), 0);
  const JsonValue& total = j["heat_balance"]["total"];
  const double gain = total["gain"].number();
  EXPECT_NEAR(gain, u * 1.0 * 20.0, 1e-4 * gain);
  EXPECT_NEAR(-total["loss"].number(), gain, 1e-4 * gain);
  EXPECT_NEAR(j["beta_l"].number(), 1.0, 1e-4);

  BatchOutput r = run_batch({model});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("balance correction: "), std::string::npos) << r.out;

  // A wall whose solution balances at once reports no correction.
  JsonValue plain = run_json({write_model(layered_wall(kLayers, "123"), "plain.qz1")});
  EXPECT_EQ(plain["corrections"].number(), 0);
  EXPECT_EQ(plain["correction_iterations"].number(), 0);
}

// Every result is verified before it counts: the figures are in the JSON and
// a line of the text output. A material value that no float system can carry
// next to ordinary ones (1e16 W/(mK)) once gave a result that failed the
// verification; such a value is now refused when the model file is read, with
// its row named, before anything is calculated: status 1, nothing on stdout
// and no report. (Within the values the files accept, 1e4 W/(mK) down to
// 1e-6, no wall has been found whose result fails; the verification's own
// failure is tested in the core, verify_test.cpp.)
TEST_F(BatchRunTest, ResultIsVerifiedAndOneThatFailsIsAFailedCalculation) {
  JsonValue ok = run_json({write_model(layered_wall(kLayers, "123"), "plain.qz1")});
  const JsonValue& v = ok["verification"];
  EXPECT_TRUE(v["passed"].boolean());
  EXPECT_LE(v["balance_gap"].number(), 1e-4);
  EXPECT_LE(v["error_estimate"].number(), 1e-3);
  EXPECT_GE(v["theta_min"].number(), -1e-3);
  EXPECT_LE(v["theta_max"].number(), 1.0 + 1e-3);
  BatchOutput text = run_batch({dir_.file("plain.qz1")});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("verification: balance gap "), std::string::npos) << text.out;

  ModelFileContent bad = layered_wall({0.1, 0.05, 0.1}, "124");
  bad.materials.values[4] = 1e16f;
  const std::string model = write_model(bad, "bad.qz1");
  const std::string report = dir_.file("bad.out");
  BatchOutput r = run_batch({model, "--json", "--report", report});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("qz1-batch: error (reading the model file): "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("物性値データの5行目を読み込めません（記号4（mat_4）の熱伝導率"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("が上限の10000 W/(mK)を超えています"), std::string::npos) << r.err;
  EXPECT_FALSE(std::ifstream(report).good()) << "a refused model writes no report";
}

}  // namespace
}  // namespace qz1::test
