#include "model/model_check.h"

#include <algorithm>
#include <string>

#include "materials/material_table.h"
#include "model/errors.h"
#include "model/workflow.h"
#include "text/convert.h"
#include "text/format.h"

namespace qz1 {

namespace {

constexpr const char* kNoModelMessage = "モデルが作成されていません。";
constexpr const char* kGridMismatchMessage = "入力グリッドの大きさがモデルの要素数と一致しません。";

// Thin-layer limits of the air layers: below them the layer counts as 0.1 W/(mK)
// whatever its resistance. The limits are double constants compared with the
// 32-bit run thickness, so a run entered as exactly 0.02 (or 0.01) is thin.
constexpr double kThinLimitRT = 0.02;
constexpr double kThinLimitSU = 0.01;
constexpr float kThinLayerLambda = 0.1f;

bool is_through(int type) {
  return type == 3 || type == 4;
}

std::string symbol_text(const ModelState& st, int s) {
  if (s < 0 || s >= kSymbolCount) return "?";
  return std::string(1, st.input.mat_symbol[static_cast<size_t>(s)]);
}

// ---- steps 1 to 4: the grid texts ----

// Widths (or heights) of the inner columns from a dimension grid into
// out[1..count-2]; ten values a grid row. Each one lies within kMaxCellSize,
// and together they lie within kMaxModelSize.
void read_dimensions(const TextGrid& g, Direction d, int count, Array1D<float>& out) {
  const char* grid_name = d == Direction::X ? "StringGrid1" : "StringGrid2";
  double total = 0.0;
  for (int i = 0; i <= count - 3; ++i) {
    const int col = i % 10 + 1;
    const int row = i / 10 + 1;
    if (!g.contains(col, row)) throw UserError(kGridMismatchMessage);
    const Focus focus{grid_name, col, row};
    const std::string& text = g.cell(col, row);
    if (text.empty()) throw UserError(kZeroDimensionMessage, focus);
    out[i + 1] = str_to_float32(text, dimension_field(d, i + 1));
    if (out[i + 1] == 0.0f) throw UserError(kZeroDimensionMessage, focus);
    if (out[i + 1] < 0.0f) throw UserError(kNegativeDimensionMessage, focus);
    if (out[i + 1] > kMaxCellSize)
      throw UserError(length_limit_message(dimension_field(d, i + 1) + "「" + trim(text) + "」", kMaxCellSize), focus);
    total += out[i + 1];
  }
  if (total > kMaxModelSize) {
    const char* what = d == Direction::X ? "モデルの幅（X方向寸法の合計）" : "モデルの高さ（Y方向寸法の合計）";
    throw UserError(length_limit_message(what + format_pattern(total, "#0.0###") + " m", kMaxModelSize),
                    Focus{grid_name});
  }
}

// Symbols of the model grid into rmodel; the texts are upper-cased in place.
void read_symbols(ModelState& st, TextGrid& g) {
  if (!g.contains(st.input.nx, st.input.ny)) throw UserError(kGridMismatchMessage);
  for (int j = 0; j < st.input.ny; ++j) {
    for (int i = 0; i < st.input.nx; ++i) {
      std::string& text = g.cell(i + 1, j + 1);
      text = upper_case(text);
      st.input.rmodel[i][j] = 0;
      for (int k = 0; k < kSymbolCount; ++k)
        if (text == std::string(1, st.input.mat_symbol[static_cast<size_t>(k)]))
          st.input.rmodel[i][j] = static_cast<int8_t>(k);
      if (st.input.rmodel[i][j] == 0) throw UserError(kUndefinedSymbolMessage, Focus{"StringGrid3", i + 1, j + 1});
    }
  }
}

// Only boundary symbols may stand in the border ring: top and bottom rows
// first, then the left and right columns.
void check_border(const ModelState& st) {
  auto fail = [](int i, int j) { throw UserError(kBorderSymbolMessage, Focus{"StringGrid3", i + 1, j + 1}); };
  for (int i = 0; i < st.input.nx; ++i) {
    if (st.input.rmodel[i][0] < kSymV)
      fail(i, 0);
    else if (st.input.rmodel[i][st.input.ny - 1] < kSymV)
      fail(i, st.input.ny - 1);
  }
  for (int j = 0; j < st.input.ny; ++j) {
    if (st.input.rmodel[0][j] < kSymV)
      fail(0, j);
    else if (st.input.rmodel[st.input.nx - 1][j] < kSymV)
      fail(st.input.nx - 1, j);
  }
}

// ---- section analysis ----

struct Run {
  int type = 0;
  int start = 0;
  int end = 0;
};

// The material run of one line of n cells (a column bottom-up or a row left
// to right). A run enclosed at both ends by the same non-Z symbol is skipped
// (type 5) and the scan goes on; the first other run ends the scan.
template <class Cell>
Run scan_run(int n, Cell cell) {
  Run r;
  bool in_run = false;
  for (int k = 0; k < n; ++k) {
    const int c = cell(k);
    if (!in_run) {
      if (c > 0 && c < kSymV) {
        r.start = k;
        in_run = true;
      }
    } else if (c >= kSymV) {
      if (c != kSymZ && r.start > 0 && c == cell(r.start - 1)) {
        r.type = 5;
        r.start = 0;
        in_run = false;
      } else {
        r.end = k - 1;
        return r;
      }
    }
  }
  // A run still open at the end of the line has no high end: no run.
  if (in_run) r.start = 0;
  return r;
}

// Column sections: the low end is below the run, the high end above it.
int column_type(int lo, int hi, int type) {
  if (is_indoor(lo) && is_outdoor(hi)) return 3;
  if (is_outdoor(lo) && is_indoor(hi)) return 4;
  if (lo == kSymZ && hi != kSymZ) return 6;
  if (hi == kSymZ && lo != kSymZ) return 7;
  if (lo == kSymZ && hi == kSymZ) return 8;
  return type;
}

// Row sections: the low end is left of the run. Type 3 has outdoor air on the
// left, type 6 the cut edge on the right.
int row_type(int lo, int hi, int type) {
  if (is_outdoor(lo) && is_indoor(hi)) return 3;
  if (is_indoor(lo) && is_outdoor(hi)) return 4;
  if (lo != kSymZ && hi == kSymZ) return 6;
  if (lo == kSymZ && hi != kSymZ) return 7;
  if (lo == kSymZ && hi == kSymZ) return 8;
  return type;
}

// ---- section values ----

float material_value(const SectionValues& sv, int s) {
  if (s < 0 || s >= kSymbolCount) return 0.0f;
  return sv.value[static_cast<size_t>(s)];
}

// A plain wall is one part: the whole inner width.
void plain_wall_parts(const ModelState& st, SectionValues& sv) {
  sv.tl_s[0] = 0.0f;
  for (int i = 1; i <= st.input.nx - 2; ++i) {
    sv.tl_s[0] += st.input.xl[i];
    sv.sc_x[i].part = 0;
  }
  sv.model_len = sv.tl_s[0];
}

// General wall, junction, general wall: the junction starts where a
// through-section is followed by a column cut at the bottom edge.
void t_junction_parts(const ModelState& st, SectionValues& sv) {
  int part = 0;
  for (int i = 1; i <= st.input.nx - 2; ++i) {
    const int p = sv.sc_x[i - 1].type;
    const int t = sv.sc_x[i].type;
    if (is_through(p) && t == 6) part = 1;
    if (p == 6 && is_through(t)) part = 2;
    sv.tx[part] += st.input.xl[i];
    sv.sc_x[i].part = part;
  }
  sv.tl_s[0] = sv.tx[0];
  sv.tl_s[1] = sv.tx[1] / 2.0f;
  sv.tl_s[2] = sv.tx[1] / 2.0f;
  sv.tl_s[3] = sv.tx[2];
  sv.model_len = sv.tx[0] + sv.tx[1] + sv.tx[2];
}

// One leg of a corner, the sections from `first` to `last` (step ±1) in the
// order met: part 0 outside the corner, 1 from the first section cut at the
// low edge (the other wall's thickness zone), 2 from the next through-section
// on (this wall); the part lengths add up in t[0..2].
void corner_leg_parts(Array1D<w_section>& sc, const Array1D<float>& length, int first, int last, int step, float* t) {
  int part = 0;
  for (int k = first; step > 0 ? k <= last : k >= last; k += step) {
    const int type = sc[k].type;
    if (part == 0 && type == 6) part = 1;
    if (part == 1 && is_through(type)) part = 2;
    t[part] += length[k];
    sc[k].part = part;
  }
}

// Along x the wall met by the columns, along y, from the top down, the wall
// met by the rows.
void corner_parts(const ModelState& st, SectionValues& sv) {
  corner_leg_parts(sv.sc_x, st.input.xl, 1, st.input.nx - 2, 1, sv.tx);
  corner_leg_parts(sv.sc_y, st.input.yl, st.input.ny - 2, 0, -1, sv.ty);
  sv.tl_s[0] = sv.ty[2];
  sv.tl_s[1] = sv.ty[1] / 2.0f;
  sv.tl_s[2] = sv.tx[1] / 2.0f;
  sv.tl_s[3] = sv.tx[2];
  sv.model_len = sv.tl_s[0] + sv.tl_s[1] + sv.tl_s[2] + sv.tl_s[3];
}

void compute_parts(const ModelState& st, SectionValues& sv) {
  if (st.checked.wall_type == 1 || st.checked.wall_type == -1)
    plain_wall_parts(st, sv);
  else if (st.checked.wall_type == 2)
    t_junction_parts(st, sv);
  else if (st.checked.wall_type == 3)
    corner_parts(st, sv);
}

// Equivalent conductivity of an air-layer run of thickness d: 0.1 below the
// thin-layer limit, otherwise d / (factor · Ra).
float air_layer_lambda(const ModelState& st, const SectionValues& sv, int sym, float d) {
  const bool rt = sym == kSymR || sym == kSymT;
  const double limit = rt ? kThinLimitRT : kThinLimitSU;
  if (d < limit) return kThinLayerLambda;
  const float ra = material_value(sv, sym);
  if (ra == 0.0f)
    throw UserError("記号" + symbol_text(st, sym) + "の空気層の熱抵抗が0です。物性値を確認してください。");
  return rt ? d / (2.0f * ra) : d / ra;
}

// Gives every cell of one line (n cells) that belongs to a run of `sym` the
// run's conductivity. cell(k) is the symbol, size(k) the cell's thickness
// along the line, ro(k) the cell's conductivity.
template <class Cell, class Size, class Ro>
void air_layer_runs(const ModelState& st, const SectionValues& sv, int sym, int n, Cell cell, Size size, Ro ro) {
  int first = -1;
  float d = 0.0f;
  for (int k = 0; k < n; ++k) {
    if (cell(k) != sym) continue;
    if (first < 0) first = k;
    d += size(k);  // d kept in 32 bits between additions
    if (k + 1 >= n || cell(k + 1) != sym) {
      const float lambda = air_layer_lambda(st, sv, sym, d);
      for (int m = first; m <= k; ++m) ro(m) = lambda;
      first = -1;
      d = 0.0f;
    }
  }
}

void compute_ro(const ModelState& st, SectionValues& sv) {
  const int nx = st.input.nx;
  const int ny = st.input.ny;
  for (int j = 0; j < ny; ++j) {
    auto cell = [&](int i) { return static_cast<int>(st.input.model[i][j]); };
    auto width = [&](int i) { return st.input.xl[i]; };
    auto ro = [&](int i) -> float& { return sv.ro[i][j]; };
    // Surfaces get the reciprocal of their resistance, solids, T, U and Z
    // their table value; R runs along x get their equivalent conductivity.
    for (int i = 0; i < nx; ++i) {
      const int s = cell(i);
      if (s == kSymR) continue;
      const float v = material_value(sv, s);
      if (is_surface(s)) {
        if (v == 0.0f)
          throw UserError("記号" + symbol_text(st, s) + "の表面熱伝達抵抗が0です。物性値を確認してください。");
        sv.ro[i][j] = 1.0f / v;
      } else {
        sv.ro[i][j] = v;
      }
    }
    air_layer_runs(st, sv, kSymR, nx, cell, width, ro);
    air_layer_runs(st, sv, kSymS, nx, cell, width, ro);
  }
  for (int i = 0; i < nx; ++i) {
    auto cell = [&](int j) { return static_cast<int>(st.input.model[i][j]); };
    auto height = [&](int j) { return st.input.yl[j]; };
    auto ro = [&](int j) -> float& { return sv.ro[i][j]; };
    air_layer_runs(st, sv, kSymT, ny, cell, height, ro);
    air_layer_runs(st, sv, kSymU, ny, cell, height, ro);
  }
}

// U-value of one through-section: the two surface resistances plus the
// layer resistances, summed in 32 bits in this order.
template <class Cell, class Size, class Ro>
float through_u(const ModelState& st, const w_section& s, Cell cell, Size size, Ro ro) {
  for (int k = s.start - 1; k <= s.end + 1; ++k)
    if (ro(k) == 0.0f)
      throw UserError("断面内の記号" + symbol_text(st, cell(k)) +
                      "の熱伝導率が0のため、熱貫流率を計算できません。物性値を確認してください。");
  float rt = 1.0f / ro(s.start - 1) + 1.0f / ro(s.end + 1);      // Rt = Rs_lo + Rs_hi
  for (int k = s.start; k <= s.end; ++k) rt += size(k) / ro(k);  // + Σ d / λ
  return 1.0f / rt;
}

// A through-section always lies between two cells of its line; anything else
// (a list not made by the analysis) has no U-value.
bool has_both_ends(const w_section& s, int n) {
  return s.start >= 1 && s.end + 1 < n && s.start <= s.end;
}

void compute_u(const ModelState& st, SectionValues& sv) {
  for (int i = 0; i < st.input.nx; ++i) {
    w_section& s = sv.sc_x[i];
    s.u = -1.0f;
    if (!is_through(s.type) || !has_both_ends(s, st.input.ny)) continue;
    s.u = through_u(
        st, s, [&](int k) { return static_cast<int>(st.input.model[i][k]); }, [&](int k) { return st.input.yl[k]; },
        [&](int k) { return sv.ro[i][k]; });
  }
  for (int j = 0; j < st.input.ny; ++j) {
    w_section& s = sv.sc_y[j];
    s.u = -1.0f;
    if (!is_through(s.type) || !has_both_ends(s, st.input.nx)) continue;
    s.u = through_u(
        st, s, [&](int k) { return static_cast<int>(st.input.model[k][j]); }, [&](int k) { return st.input.xl[k]; },
        [&](int k) { return sv.ro[k][j]; });
  }
}

void dump_parts(const ModelState& st, const SectionValues& sv) {
  if (!debug_on) return;
  dump_w_section_1D(st.input.nx, "sc_x", sv.sc_x.data());
  dump_w_section_1D(st.input.ny, "sc_y", sv.sc_y.data());
  dump_float_1D(3, "tx", sv.tx);
  dump_float_1D(3, "ty", sv.ty);
  dump_float_1D(4, "tl_s", sv.tl_s);
}

void require_model(const ModelState& st) {
  if (!st.model_alloc) throw UserError(kNoModelMessage);
}

SectionValues with_values(const ModelState& st, const std::array<float, kSymbolCount>& values) {
  SectionValues sv = current_section_values(st);
  sv.value = values;
  return sv;
}

}  // namespace

// ---- the check ----

std::string dimension_field(Direction d, int index) {
  return d == Direction::X ? "X方向寸法 " + std::to_string(index) + "列目"
                           : "Y方向寸法 " + std::to_string(index) + "行目";
}

std::string length_limit_message(const std::string& what, float limit) {
  return what + "が上限の" + float_to_str(limit) + " mを超えています。" + kLengthUnitHint;
}

bool lengths_look_like_millimetres(const ModelState& st) {
  double width = 0, height = 0;
  for (int i = 0; i < st.input.nx; ++i) {
    if (st.input.xl[i] > kPlausibleCellSize) return true;
    width += st.input.xl[i];
  }
  for (int j = 0; j < st.input.ny; ++j) {
    if (st.input.yl[j] > kPlausibleCellSize) return true;
    height += st.input.yl[j];
  }
  return width > kPlausibleModelSize || height > kPlausibleModelSize;
}

void model_check(ModelState& st, MainFormState& form) {
  require_model(st);
  read_dimensions(form.StringGrid1, Direction::X, st.input.nx, st.input.xl);   // 1
  read_dimensions(form.StringGrid2, Direction::Y, st.input.ny, st.input.ryl);  // 2
  read_symbols(st, form.StringGrid3);                                          // 3
  check_border(st);                                                            // 4
  grid_to_computation(st);                                                     // 5
  analyse_sections(st);                                                        // 6
  if (debug_on) {
    dump_w_section_1D(st.input.nx, "sc_x", st.checked.sc_x.data());
    dump_w_section_1D(st.input.ny, "sc_y", st.checked.sc_y.data());
  }
  if (determine_wall_type(st) == 0) throw UserError(kWallTypeMessage);  // 7
  make_drawing_data(st);                                                // 8
  section_values(st);                                                   // 9-12

  // 13: the model is locked and ready for the indicator step.
  form.pitch_visible = true;
  form.section_visible = true;
  if (st.checked.wall_type == 1 || st.checked.wall_type == -1) form.model_type_visible = true;
  form.BitBtn2_visible = false;
  form.BitBtn3_visible = true;
  form.BitBtn4_visible = true;
  form.SB_save_enabled = true;
  form.SB_disp_enabled = true;
  form.SB_cal_AU_enabled = true;
  form.SB_modify_enabled = true;
  form.grids_editable = false;
  form.grid_hints_shown = true;
}

void analyse_sections(ModelState& st) {
  require_model(st);
  const int nx = st.input.nx;
  const int ny = st.input.ny;
  auto beside_has_z = [&](auto border_cell, int start, int end) {
    for (int k = start; k <= end; ++k)
      if (border_cell(k) == kSymZ) return true;
    return false;
  };

  st.checked.sc_x[0].type = 0;
  st.checked.sc_x[nx - 1].type = 0;
  for (int i = 1; i <= nx - 2; ++i) {
    auto cell = [&](int j) { return static_cast<int>(st.input.model[i][j]); };
    const Run r = scan_run(ny, cell);
    w_section& s = st.checked.sc_x[i];
    s.type = r.type;
    s.start = r.start;
    s.end = r.end;
    if (r.start == 0) continue;
    if (i == 1 && beside_has_z([&](int j) { return static_cast<int>(st.input.model[0][j]); }, r.start, r.end))
      st.checked.sc_x[0].type = 1;
    if (i == nx - 2 && beside_has_z([&](int j) { return static_cast<int>(st.input.model[nx - 1][j]); }, r.start, r.end))
      st.checked.sc_x[nx - 1].type = 2;
    s.type = column_type(cell(r.start - 1), cell(r.end + 1), s.type);
  }

  st.checked.sc_y[0].type = 0;
  st.checked.sc_y[ny - 1].type = 0;
  for (int j = 1; j <= ny - 2; ++j) {
    auto cell = [&](int i) { return static_cast<int>(st.input.model[i][j]); };
    const Run r = scan_run(nx, cell);
    w_section& s = st.checked.sc_y[j];
    s.type = r.type;
    s.start = r.start;
    s.end = r.end;
    if (r.start == 0) continue;
    if (j == 1 && beside_has_z([&](int i) { return static_cast<int>(st.input.model[i][0]); }, r.start, r.end))
      st.checked.sc_y[0].type = 1;
    if (j == ny - 2 && beside_has_z([&](int i) { return static_cast<int>(st.input.model[i][ny - 1]); }, r.start, r.end))
      st.checked.sc_y[ny - 1].type = 2;
    s.type = row_type(cell(r.start - 1), cell(r.end + 1), s.type);
  }
}

namespace {

// Follows the orientation of the through-sections from left to right (0 none
// met yet, 1 indoor below, -1 outdoor below) over a section of type t; false
// when t faces the other way than those before it.
bool same_orientation(int& orientation, int t) {
  if (orientation == 0 && t == 4)
    orientation = -1;
  else if (orientation == 0 && t == 3)
    orientation = 1;
  return !((orientation == -1 && t == 3) || (orientation == 1 && t == 4));
}

// What the passage from a column of type p to the column of type t right of
// it adds to the wall-type code (see determine_wall_type).
int transition_code(int p, int t) {
  int code = 0;
  if ((p == 0 || p == 5) && t == 6) code += 10;
  if (is_through(p) && t == 6) code += 100;
  if (p == 6 && is_through(t)) code += 1000;
  return code;
}

// The code collects the transitions met from left to right:
//   1 left edge adiabatic, 10 start of a column cut at the bottom after no
//   through-section, 100 the same after a through-section, 1000 a
//   through-section after a cut column, 10000 right edge adiabatic.
// -1 for a column cut above or at both ends, or for through-sections that
// face both ways; `orientation` is that of the through-sections.
int wall_type_code(const ModelState& st, int& orientation) {
  const int nx = st.input.nx;
  int code = st.checked.sc_x[0].type == 1 ? 1 : 0;
  orientation = 0;
  for (int i = 1; i <= nx - 2; ++i) {
    const int t = st.checked.sc_x[i].type;
    if (t == 7 || t == 8 || !same_orientation(orientation, t)) return -1;
    code += transition_code(st.checked.sc_x[i - 1].type, t);
  }
  if (st.checked.sc_x[nx - 1].type == 2) code += 10000;
  return code;
}

// Numbers the through-sections of a list from `next` on.
void number_through_sections(Array1D<w_section>& sc, int count, int& next) {
  for (int k = 0; k < count; ++k)
    if (is_through(sc[k].type)) sc[k].number = next++;
}

}  // namespace

int determine_wall_type(ModelState& st) {
  require_model(st);
  const int nx = st.input.nx;
  int orientation = 0;
  const int code = wall_type_code(st, orientation);
  int n = 1;
  switch (code) {
    case 10001:  // plain wall
      st.checked.wall_type = orientation;
      for (int i = 0; i < nx; ++i) st.checked.sc_x[i].number = i;
      break;
    case 11101:  // T-junction
      st.checked.wall_type = 2;
      number_through_sections(st.checked.sc_x, nx, n);
      break;
    case 11010:  // corner: the numbering goes on over the rows, bottom first
      st.checked.wall_type = 3;
      number_through_sections(st.checked.sc_x, nx, n);
      number_through_sections(st.checked.sc_y, st.input.ny, n);
      break;
    default:
      st.checked.wall_type = 0;
      break;
  }
  return st.checked.wall_type;
}

void make_drawing_data(ModelState& st) {
  require_model(st);
  const int nx = st.input.nx;
  const int ny = st.input.ny;
  // grid_x and grid_y keep nx + 1 and ny + 1 coordinates.
  if (nx + 1 > kGridCapacity || ny + 1 > kGridCapacity) throw UserError(count_range_message());

  for (int i = 1; i <= nx - 1; ++i) st.grid_x[i] = st.grid_x[i - 1] + st.input.xl[i - 1];
  for (int i = 1; i <= ny - 1; ++i) st.grid_y[i] = st.grid_y[i - 1] + st.input.yl[i - 1];
  // The border cells are drawn a margin wide.
  const float a = static_cast<float>(0.1 * std::max(st.grid_x[nx - 1], st.grid_y[ny - 1]));
  for (int i = 1; i <= nx - 1; ++i) st.grid_x[i] += a;
  st.grid_x[nx] = st.grid_x[nx - 1] + a;
  for (int i = 1; i <= ny - 1; ++i) st.grid_y[i] += a;
  st.grid_y[ny] = st.grid_y[ny - 1] + a;

  // One segment for every cell edge between two different symbols: the
  // vertical edges first, then the horizontal ones.
  st.line_table.clear();
  for (int i = 0; i <= nx - 2; ++i)
    for (int j = 0; j < ny; ++j)
      if (st.input.model[i][j] != st.input.model[i + 1][j]) {
        DXFLINE l;
        l.x1 = l.x2 = st.grid_x[i + 1];
        l.y1 = st.grid_y[j];
        l.y2 = st.grid_y[j + 1];
        st.line_table.push_back(l);
      }
  for (int j = 0; j <= ny - 2; ++j)
    for (int i = 0; i < nx; ++i)
      if (st.input.model[i][j] != st.input.model[i][j + 1]) {
        DXFLINE l;
        l.x1 = st.grid_x[i];
        l.x2 = st.grid_x[i + 1];
        l.y1 = l.y2 = st.grid_y[j + 1];
        st.line_table.push_back(l);
      }
  st.line_count = static_cast<int>(st.line_table.size());
}

// ---- section values ----

SectionValues current_section_values(const ModelState& st) {
  SectionValues sv;
  for (size_t k = 0; k < sv.value.size(); ++k) sv.value[k] = st.input.mat_table[k].value;
  sv.sc_x = st.checked.sc_x;
  sv.sc_y = st.checked.sc_y;
  sv.ro = st.checked.ro;
  std::copy(st.checked.tl_s, st.checked.tl_s + 4, sv.tl_s);
  sv.model_len = st.checked.model_len;
  return sv;
}

void require_non_negative_values(const ModelState& st, const std::array<float, kSymbolCount>& values) {
  for (int j = 0; j < st.input.ny; ++j) {
    for (int i = 0; i < st.input.nx; ++i) {
      const int sym = st.input.model[i][j];
      if (sym > 0 && sym < kSymbolCount && values[static_cast<size_t>(sym)] < 0.0f)
        throw UserError("記号" + symbol_text(st, sym) + "の物性値が負の値です。物性値を確認してください。");
    }
  }
}

SectionValues compute_section_values(const ModelState& st) {
  require_model(st);
  const std::array<float, kSymbolCount> values = parse_material_values(st);
  require_non_negative_values(st, values);
  SectionValues sv = with_values(st, values);
  compute_parts(st, sv);
  dump_parts(st, sv);
  compute_ro(st, sv);
  compute_u(st, sv);
  return sv;
}

void commit_section_values(ModelState& st, const SectionValues& sv) {
  st.checked.sc_x = sv.sc_x;
  st.checked.sc_y = sv.sc_y;
  st.checked.ro = sv.ro;
  std::copy(sv.tl_s, sv.tl_s + 4, st.checked.tl_s);
  st.checked.model_len = sv.model_len;
}

void section_values(ModelState& st) {
  const SectionValues sv = compute_section_values(st);
  store_mat_table(st);  // the texts parsed above, so this cannot fail now
  commit_section_values(st, sv);
}

void wall_part_lengths(ModelState& st) {
  require_model(st);
  SectionValues sv = current_section_values(st);
  compute_parts(st, sv);
  dump_parts(st, sv);
  commit_section_values(st, sv);
}

void conductivity_values(ModelState& st) {
  require_model(st);
  SectionValues sv = current_section_values(st);
  compute_ro(st, sv);
  st.checked.ro = sv.ro;
}

void section_u_values(ModelState& st) {
  require_model(st);
  SectionValues sv = current_section_values(st);
  compute_u(st, sv);
  st.checked.sc_x = sv.sc_x;
  st.checked.sc_y = sv.sc_y;
}

}  // namespace qz1
