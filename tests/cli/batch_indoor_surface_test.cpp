// The batch command's coldest surface point and condensation figures on a
// balcony slab: the point lies on the indoor surface (the marker search by
// wall type would take the balcony's underside in the outdoor air), its
// factor follows the air temperatures given, and the dew point of dry air
// lies on the ice branch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/batch_runner.h"
#include "cli/json_value.h"
#include "cli/model_files.h"

namespace qz1::test {
namespace {

// A floor slab of concrete (1) through an outer wall of board (3) into a
// balcony with outdoor air above and below it; the roof along the top. The
// room lies right of the wall's inner face at x = 0.8 m, below the roof's
// lower face at y = 1.05 m.
ModelFileContent balcony() {
  ModelFileContent m;
  m.widths = {0.6, 0.2, 0.5, 0.5};
  m.heights = {0.2, 0.4, 0.15, 0.5};
  m.rows = {"ZXXXXZ", "XX111Z", "XX3VVZ", "X1111Z", "XX3VVZ", "ZXZVVZ"};
  m.pitch = 3.0;
  return m;
}

class BatchIndoorSurface : public ::testing::Test {
 protected:
  JsonValue run(std::vector<std::string> extra) {
    const std::string path = dir_.file("balcony.qz1");
    write_file(path, model_file_bytes(balcony()));
    std::vector<std::string> args{path, "--json"};
    args.insert(args.end(), extra.begin(), extra.end());
    const BatchOutput r = run_batch(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return parse_json(r.out);
  }
  TempDir dir_;
};

void expect_in_the_room(const JsonValue& p, double t_in, double t_out) {
  const double x = p["x"].number();
  const double y = p["y"].number();
  EXPECT_GE(x, 0.8 - 1e-9);
  EXPECT_LE(x, 1.8 + 1e-9);
  EXPECT_GE(y, 0.0);
  EXPECT_LE(y, 1.05 + 1e-9);
  const double t = p["theta_si_min"].number();
  EXPECT_GT(t, t_out + 0.2 * (t_in - t_out)) << "far warmer than the balcony's outdoor faces";
  EXPECT_LT(t, t_in);
  EXPECT_NEAR(p["f_rsi"].number(), (t - t_out) / (t_in - t_out), 1e-9);
}

TEST_F(BatchIndoorSurface, ColdestPointAndCheckStayOnTheIndoorSurface) {
  const JsonValue j = run({"--t-in", "22", "--t-out", "-5", "--rh", "10"});
  const JsonValue& c = j["coldest_surface_point"];
  ASSERT_FALSE(c.is_null());
  EXPECT_GE(c["x"].number(), 0.8 - 1e-9);
  EXPECT_LE(c["y"].number(), 1.05 + 1e-9);
  const JsonValue& cond = j["condensation"];
  ASSERT_FALSE(cond.is_null());
  expect_in_the_room(cond["model_resistances"], 22.0, -5.0);
  EXPECT_DOUBLE_EQ(cond["model_resistances"]["f_rsi"].number(), c["f_rsi"].number());
  expect_in_the_room(cond["check"]["coldest_point"], 22.0, -5.0);
  // 22 °C air at 10 %: p = 0.1 · 2642.4 Pa = 264.2 Pa, below 610.5 Pa, so
  // over ice: θ = 265.5·ln(p/610.5)/(21.875 − ln(p/610.5)) = −9.79 °C (over
  // water it would be −10.98).
  EXPECT_NEAR(cond["dew_point"].number(), -9.79, 0.005);
}

}  // namespace
}  // namespace qz1::test
