#include "render/panels.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "model/symbols.h"
#include "text/format.h"

namespace qz1::ui {

namespace {

// The writing position of a panel: new lines return to the left edge x.
struct PanelPen {
  Canvas& c;
  int x;
  int lh;  // line height
  int d;   // indent

  void new_line() { c.move_to(x, c.pen_pos().y() + lh); }
  void down(int dy) { c.move_to(c.pen_pos().x(), c.pen_pos().y() + dy); }
  void indent() { c.move_to(c.pen_pos().x() + d, c.pen_pos().y()); }
  void write(const std::string& s) { c.write(s); }
};

PanelPen panel_pen(Canvas& c, int x) {
  const int t = c.text_height("あＱ");
  return PanelPen{c, x, t + 1, t};
}

// The font of the section and bridge panels: when the box is less than ten
// font heights high, the font height becomes h / 10. Returns the height to
// set back at the end.
int apply_font_rule(Canvas& c, int h) {
  const int f = c.font_height();
  if (f != 0 && h / std::abs(f) < 10) c.set_font_height(h / 10);
  return f;
}

// The U-value of every through-section, numbered in order: columns from the
// left, then rows from the bottom. The line breaks after every column or row
// index k with k mod 5 = 4, whether or not that section was shown.
void section_entries(PanelPen& p, const ModelState& st) {
  int n = 1;
  const int ncols = std::min(st.input.nx, st.checked.sc_x.size());
  for (int k = 0; k < ncols; ++k) {
    if (!(st.checked.sc_x[k].u >= 0)) continue;
    p.write(std::to_string(n));
    p.write(": " + format_pattern(st.checked.sc_x[k].u, "#0.000") + "   ");
    if (k % 5 == 4) {
      p.new_line();
      p.indent();
    }
    ++n;
  }
  const int nrows = std::min(st.input.ny, st.checked.sc_y.size());
  for (int k = 0; k < nrows; ++k) {
    if (!(st.checked.sc_y[k].u >= 0)) continue;
    p.write(std::to_string(n));
    p.write(": " + format_pattern(st.checked.sc_y[k].u, "#0.0000") + "   ");
    if (k % 5 == 4) {
      p.new_line();
      p.indent();
    }
    ++n;
  }
}

// The wall parts of a T-junction or corner, or the modelled length times the
// multiplier of a plain wall.
void wall_part_entry(PanelPen& p, const ModelState& st) {
  if (st.checked.wall_type >= 2) {
    for (int k = 0; k < 4; ++k)
      p.write(std::to_string(k + 1) + ": " + format_pattern(st.checked.tl_s[k], "#0.0000") + "   ");
  } else {
    p.write("(" + format_pattern(st.checked.model_len, "#0.000") + " x " + std::to_string(st.input.model_type) + ")");
  }
}

// Marks every symbol index (without sign) that the calculation mesh holds.
std::array<bool, kSymbolCount> mesh_symbols(const ModelState& st) {
  std::array<bool, kSymbolCount> flags{};
  if (st.mesh.cnx <= 0 || st.mesh.cny <= 0 || st.mesh.cmodel.cols() < st.mesh.cnx ||
      st.mesh.cmodel.rows() < st.mesh.cny)
    return flags;
  for (int i = 0; i < st.mesh.cnx; ++i)
    for (int j = 0; j < st.mesh.cny; ++j) {
      const int m = std::abs(static_cast<int>(st.mesh.cmodel[i][j]));
      if (m < kSymbolCount) flags[static_cast<size_t>(m)] = true;
    }
  return flags;
}

}  // namespace

void drawSectionPanel(Canvas& c, const ModelState& st, int x, int y, int /*w*/, int h) {
  const int f = apply_font_rule(c, h);
  PanelPen p = panel_pen(c, x);
  c.text_out(x, y, "※熱橋ピッチ： ");
  p.write(format_pattern(st.input.pitch, "#0.0000") + " [m]");
  p.new_line();
  p.indent();
  p.write("モデルの壁長＝ " + format_pattern(st.checked.wall_len, "#0.0000") + " [m]");
  p.write(" <代表断面： " + std::to_string(st.input.rep_section) + " >");
  p.new_line();
  p.indent();
  if (st.checked.wall_type >= 2) p.indent();
  wall_part_entry(p, st);
  p.new_line();
  p.new_line();
  p.write("※熱貫流率 [W/(㎡K)]");
  p.new_line();
  p.indent();
  section_entries(p, st);
  p.new_line();
  p.write("※平均熱貫流率 KA： ");
  p.write(format_pattern(st.checked.ka, "#0.0000") + " [W/(㎡K)]");
  p.new_line();
  p.new_line();
  if (c.font_height() != f) c.set_font_height(f);
}

void drawBridgePanel(Canvas& c, const ModelState& st, int x, int y, int /*w*/, int h) {
  const int f = apply_font_rule(c, h);
  PanelPen p = panel_pen(c, x);
  const int g = (2 * c.text_height("あＱ")) / 3;
  c.text_out(x, y, "※温度条件 [℃]");
  p.new_line();
  p.indent();
  p.write("室内: " + format_pattern(st.input.t_in, "#0.00"));
  p.indent();
  p.write("室外: " + format_pattern(st.input.t_out, "#0.00"));
  p.new_line();
  p.down(g);
  p.write("※基準熱橋係数 β： ");
  if (st.indicators.beta > 0)
    p.write(format_pattern(st.indicators.beta, "#0.000"));
  else
    p.write("モデルが１ｍより長いため定義できません。");
  p.new_line();
  p.down(g);
  p.write("※熱橋係数 βl： ");
  p.write(format_pattern(st.indicators.beta_l, "#0.000"));
  p.new_line();
  p.down(g);
  p.write("※実質熱貫流率 K： ");
  p.write(format_pattern(st.indicators.k_eff, "#0.000") + " [W/(㎡K)]");
  p.new_line();
  p.new_line();
  if (c.font_height() != f) c.set_font_height(f);
}

void drawModelViewPanel(Canvas& c, const ModelState& st, int x, int y, int /*w*/, int /*h*/) {
  PanelPen p = panel_pen(c, x);
  c.move_to(x, y);
  p.write("※熱貫流率 [W/㎡K]");
  p.new_line();
  p.indent();
  section_entries(p, st);
  p.new_line();
  p.new_line();
  if (st.checked.model_len > 0) {
    p.write("※モデルの壁長＝ " + format_pattern(st.checked.wall_len, "#0.0000") + " [m]");
    if (st.checked.wall_type >= 2) {
      p.new_line();
      p.indent();
      p.indent();
    } else {
      p.indent();
    }
    wall_part_entry(p, st);
    p.new_line();
    p.new_line();
  }
  if (st.input.rep_section > 0) {
    p.write("※代表断面： " + std::to_string(st.input.rep_section));
    p.new_line();
    p.new_line();
  }
  if (st.input.pitch > 0) {
    c.text_out(x, c.pen_pos().y(), "※熱橋ピッチ： ");
    p.write(format_pattern(st.input.pitch, "#0.0000") + " [m]");
    p.new_line();
    p.new_line();
  }
}

int countMaterials(const ModelState& st) {
  std::array<bool, kSymbolCount> flags = mesh_symbols(st);
  for (int m = kSymV; m <= kSymZ; ++m) flags[static_cast<size_t>(m)] = false;
  return static_cast<int>(std::count(flags.begin(), flags.end(), true));
}

float surfaceResistance(const ModelState& st, bool indoor) {
  const std::array<bool, kSymbolCount> flags = mesh_symbols(st);
  const int first = indoor ? kSymV : kSymX;
  const int second = indoor ? kSymW : kSymY;
  return st.input.mat_table[static_cast<size_t>(flags[static_cast<size_t>(first)] ? first : second)].value;
}

}  // namespace qz1::ui
