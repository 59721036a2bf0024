/*
 * Prepares a ModelState and a MainFormState as the main window would, runs the calculation on
 * them, and supplies closed-form values to compare the results with. The wall and corner builders
 * only assemble widths, heights and symbol rows; build_model then constructs the grid and writes
 * them into it as texts. The materials and the grid must be in place before check_and_calculate,
 * which works on both objects in turn. The closed forms read the same conductivity table that
 * set_test_materials writes into the rows, so expected and calculated values rest on the same
 * input.
 */
#include "support/fixtures.h"

#include <cstdio>

#include "indicators/average_transmittance.h"
#include "materials/material_table.h"
#include "model/model_check.h"
#include "model/workflow.h"
#include "solver/calc_driver.h"
#include "text/format.h"

namespace qz1::test {

namespace {
// Entry 0 only holds the place, so that the solids 1..26 can be looked up by their symbol index
// without an offset.
const float kLambda[27] = {0.0f,   1.6f,   0.8f,  1.5f,   0.62f, 0.17f,  0.16f, 0.22f, 0.038f,
                           0.036f, 0.028f, 0.04f, 0.024f, 53.0f, 200.0f, 1.0f,  1.3f,  1.2f,
                           0.15f,  0.5f,   0.7f,  0.1f,   0.3f,  0.05f,  0.09f, 2.0f,  0.6f};
}

float test_lambda(int k) {
  return kLambda[k];
}

void set_test_materials(ModelState& st) {
  for (int k = 0; k < kSymbolCount; ++k) {
    MaterialRowText& r = st.mat_rows[static_cast<size_t>(k)];
    r.symbol = std::string(1, standard_symbol(k));
    // Stays 0 where no branch below matches, as for Z.
    float v = 0.0f;
    if (k >= 1 && k <= 26)
      v = kLambda[k];
    else if (k == kSymR || k == kSymT)
      v = 0.09f;
    else if (k == kSymS || k == kSymU)
      v = 0.18f;
    else if (k == kSymV || k == kSymW)
      v = 0.11f;
    else if (k == kSymX || k == kSymY)
      v = 0.04f;
    r.name = "material" + std::to_string(k);
    r.value = format_pattern(v, "###0.0#####");
  }
}

void build_model(ModelState& st, MainFormState& form, const std::vector<double>& widths,
                 const std::vector<double>& heights, const std::vector<std::string>& rows) {
  int n = static_cast<int>(widths.size());
  int m = static_cast<int>(heights.size());
  form.Edit1 = std::to_string(n);
  form.Edit2 = std::to_string(m);
  grid_construction(st, form, n, m);
  form.counts_read_only = true;
  // Ten dimensions go in each grid row, behind a leading column and row that are skipped: i = 12
  // lands in cell(3, 2).
  for (int i = 0; i < n; ++i) form.StringGrid1.cell(i % 10 + 1, i / 10 + 1) = strprintf("%g", widths[i]);
  for (int i = 0; i < m; ++i) form.StringGrid2.cell(i % 10 + 1, i / 10 + 1) = strprintf("%g", heights[i]);
  // The shorter of the model and the given rows ends the loop, so surplus symbols are ignored and
  // cells without one keep what the grid construction left there.
  for (int j = 0; j < m + 2 && j < static_cast<int>(rows.size()); ++j)
    for (int i = 0; i < n + 2 && i < static_cast<int>(rows[j].size()); ++i)
      form.StringGrid3.cell(i + 1, j + 1) = std::string(1, rows[j][i]);
}

void build_layered_wall(ModelState& st, MainFormState& form, const std::vector<double>& thickness,
                        const std::vector<char>& symbols, int columns, double col_width) {
  std::vector<double> widths(columns, col_width);
  // Grid order is top-down: outdoor (top) first.
  std::vector<double> heights(thickness.rbegin(), thickness.rend());
  std::vector<std::string> rows;
  rows.push_back("Z" + std::string(columns, 'X') + "Z");
  // Reversed like the heights, so that each symbol stays with its thickness: {0.1, 0.05} with
  // {'1', '8'} gives the rows X, 8, 1, V and the heights 0.05, 0.1.
  for (auto it = symbols.rbegin(); it != symbols.rend(); ++it) rows.push_back("Z" + std::string(columns, *it) + "Z");
  rows.push_back("Z" + std::string(columns, 'V') + "Z");
  build_model(st, form, widths, heights, rows);
}

void check_and_calculate(ModelState& st, MainFormState& form, const char* pitch) {
  model_check(st, form);
  form.Edit3 = pitch;
  form.Edit4 = "1";
  form.Edit5 = "1";
  average_transmittance_step(st, form);
  runQZ2D(st);
}

namespace {
// The surface resistances of V and X in the test table.
constexpr double kRsi = 0.11;
// Both must follow the values set_test_materials gives V and X, or the closed forms describe
// another wall.
constexpr double kRse = 0.04;
}  // namespace

// Adds the resistances in series: one layer of 0.2 m with λ = 1.6 gives 0.11 + 0.125 + 0.04 =
// 0.275, so U is about 3.64.
double layered_wall_u(const std::vector<double>& thickness, const std::vector<char>& symbols) {
  double r = kRsi + kRse;
  for (size_t i = 0; i < thickness.size(); ++i) r += thickness[i] / test_lambda(symbol_index(symbols[i]));
  return 1.0 / r;
}

double layered_wall_temperature(const std::vector<double>& thickness, const std::vector<char>& symbols, double t_in,
                                double t_out, double y) {
  // The same flow passes every layer, so the temperature falls in proportion to the resistance
  // crossed. For that wall at 20/0 °C, q is 72.7, and at y = 0.1 the result is 20 − 72.7 · (0.11 +
  // 0.0625) = 7.45.
  const double q = layered_wall_u(thickness, symbols) * (t_in - t_out);
  double r = kRsi;  // from the indoor air to the layer's face
  double below = 0;
  for (size_t i = 0; i < thickness.size(); ++i) {
    const double lambda = test_lambda(symbol_index(symbols[i]));
    if (y <= below + thickness[i]) return t_in - q * (r + (y - below) / lambda);
    r += thickness[i] / lambda;
    below += thickness[i];
  }
  // Reached for a height above the last layer: the result is then the temperature of the outdoor
  // face.
  return t_in - q * r;
}

void build_t_junction(ModelState& st, MainFormState& form) {
  build_model(st, form, {1.0, 0.5, 0.2, 0.5, 1.0}, {0.2, 0.5}, {"ZXXXXXZ", "Z11133Z", "ZVV2VVZ", "ZVVZVVZ"});
}

void build_corner(ModelState& st, MainFormState& form) {
  build_model(st, form, {0.3, 0.2, 0.5, 0.5}, {0.2, 0.5, 0.5}, {"ZXXXXZ", "XX111Z", "XX3VVZ", "XX3VVZ", "ZXZVVZ"});
}

void build_balcony_corner(ModelState& st, MainFormState& form) {
  build_model(st, form, {0.6, 0.2, 0.5, 0.5}, {0.2, 0.4, 0.15, 0.5},
              {"ZXXXXZ", "XX111Z", "XX3VVZ", "X1111Z", "XX3VVZ", "ZXZVVZ"});
}

}  // namespace qz1::test
