#include "indicators/psi.h"

#include <cmath>

namespace qz1 {

const char* convention_key(LengthConvention c) {
  switch (c) {
    case LengthConvention::method:
      return "method";
    case LengthConvention::internal:
      return "internal";
    case LengthConvention::external:
      return "external";
    case LengthConvention::overall_internal:
      return "overall_internal";
  }
  return "";
}

const char* convention_words(LengthConvention c) {
  switch (c) {
    case LengthConvention::method:
      return "the method's own lengths (the wall parts of KA)";
    case LengthConvention::internal:
      return "internal dimensions";
    case LengthConvention::external:
      return "external dimensions";
    case LengthConvention::overall_internal:
      return "overall internal dimensions";
  }
  return "";
}

const char* convention_words_ja(LengthConvention c) {
  switch (c) {
    case LengthConvention::method:
      return "計算法の長さ（平均熱貫流率の壁部分）";
    case LengthConvention::internal:
      return "内法寸法";
    case LengthConvention::external:
      return "外法寸法";
    case LengthConvention::overall_internal:
      return "全体内法寸法";
  }
  return "";
}

namespace {

// Widths of the junction-zone sections, by the air at their free end.
struct ZoneEnds {
  double indoor = 0;
  double outdoor = 0;
  int unknown = 0;  // zone sections whose free end is no air surface
};

void add_end(ZoneEnds& z, int symbol, double width) {
  if (is_indoor(symbol))
    z.indoor += width;
  else if (is_outdoor(symbol))
    z.outdoor += width;
  else
    ++z.unknown;
}

// The column sections of part 1: runs that start at the cut edge below, so
// the free end is the cell above the run.
ZoneEnds column_zone(const ModelState& st) {
  ZoneEnds z;
  for (int i = 1; i <= st.input.nx - 2; ++i) {
    const w_section& s = st.checked.sc_x[i];
    if (s.part != 1) continue;
    if (s.type == 6 && s.end + 1 >= 0 && s.end + 1 < st.input.ny)
      add_end(z, st.input.model[i][s.end + 1], st.input.xl[i]);
    else
      ++z.unknown;
  }
  return z;
}

// The row sections of part 1 (corner): runs that end at the cut edge on the
// right, so the free end is the cell left of the run.
ZoneEnds row_zone(const ModelState& st) {
  ZoneEnds z;
  for (int j = 1; j <= st.input.ny - 2; ++j) {
    const w_section& s = st.checked.sc_y[j];
    if (s.part != 1) continue;
    if (s.type == 6 && s.start - 1 >= 0 && s.start - 1 < st.input.nx)
      add_end(z, st.input.model[s.start - 1][j], st.input.yl[j]);
    else
      ++z.unknown;
  }
  return z;
}

JunctionSide side_of(const ZoneEnds& a, const ZoneEnds& b) {
  const bool unknown = a.unknown + b.unknown > 0;
  const bool indoor = a.indoor + b.indoor > 0;
  const bool outdoor = a.outdoor + b.outdoor > 0;
  if (unknown || indoor == outdoor) return JunctionSide::mixed;
  return indoor ? JunctionSide::indoor : JunctionSide::outdoor;
}

PsiElement element(const char* key, const char* name, const char* name_ja, double u, double length) {
  return PsiElement{key, name, name_ja, u, length};
}

void finish(PsiResult& r) {
  for (PsiConvention& c : r.conventions) {
    c.sum_ul = 0;
    for (const PsiElement& e : c.elements) c.sum_ul += e.u * e.length;  // Σ Uj·lj
    c.psi = r.l2d - c.sum_ul;                                           // ψ = L2D − Σ Uj·lj
  }
}

// Σ u · width by wall part, summed in single precision in the order of the
// indicator step, so that the method's ψ matches KA to the last digit it can.
void part_sums(const ModelState& st, float sx[3], float sy[3]) {
  for (int k = 0; k < 3; ++k) sx[k] = sy[k] = 0.0f;
  for (int i = 0; i < st.input.nx; ++i) {
    const w_section& s = st.checked.sc_x[i];
    if (s.u == -1.0f || s.part < 0 || s.part > 2) continue;
    sx[s.part] += s.u * st.input.xl[i];
  }
  for (int j = 0; j < st.input.ny; ++j) {
    const w_section& s = st.checked.sc_y[j];
    if (s.u == -1.0f || s.part < 0 || s.part > 2) continue;
    sy[s.part] += s.u * st.input.yl[j];
  }
}

}  // namespace

PsiResult compute_psi(const ModelState& st) {
  PsiResult r;
  r.wall_type = st.checked.wall_type;
  for (int k = 0; k < kLengthConventionCount; ++k)
    r.conventions[static_cast<size_t>(k)].convention = static_cast<LengthConvention>(k);
  if (!st.calc_alloc || !st.solution.converged) {
    r.reason = "no converged calculation";
    return r;
  }
  r.delta_t = std::fabs(static_cast<double>(st.input.t_in) - static_cast<double>(st.input.t_out));
  if (r.delta_t == 0.0) {
    r.reason = "the indoor and outdoor temperatures are equal";
    return r;
  }
  // The sections must belong to the arrays they index (a model replaced
  // since its check has others).
  if (st.input.nx < 3 || st.checked.sc_x.size() < st.input.nx || st.checked.sc_y.size() < st.input.ny ||
      st.input.xl.size() < st.input.nx || st.input.yl.size() < st.input.ny || st.input.model.cols() < st.input.nx ||
      st.input.model.rows() < st.input.ny) {
    r.reason = "no checked model";
    return r;
  }
  r.total_gain = st.indicators.balance64[4][0];
  r.l2d = r.total_gain / r.delta_t;  // L2D = G / |ΔT|

  float sx[3], sy[3];
  part_sums(st, sx, sy);
  const float* tl = st.checked.tl_s;
  auto set_all = [&r](const std::vector<PsiElement>& e) {
    for (PsiConvention& c : r.conventions) c.elements = e;
  };

  if (st.checked.wall_type == 1 || st.checked.wall_type == -1) {
    // Every inner column is a through-section of the one wall, and every
    // convention measures the model's length. The method charges it with the
    // mean of the section U-values (the parallel paths of KA), so its ψ is
    // what the two-dimensional flow adds to them. The dimension conventions
    // charge it with the U-value of the undisturbed wall, the representative
    // section, so their ψ is that of the bridge in the wall (a stud, a tie).
    const double len = st.checked.model_len;
    if (!(len > 0.0)) {
      r.reason = "the model length is not positive";
      return r;
    }
    const double u = static_cast<double>(sx[0]) / len;
    r.conventions[0].elements = {element("wall", "wall (mean of the sections)", "壁（断面の平均）", u, len)};
    const std::string n = std::to_string(st.input.rep_section);
    const PsiElement rep{"wall", "wall (representative section " + n + ")", "壁（代表断面 " + n + "）",
                         static_cast<double>(st.checked.u_rep), len};
    for (int k = 1; k < kLengthConventionCount; ++k) r.conventions[static_cast<size_t>(k)].elements = {rep};
    r.side = JunctionSide::none;
  } else if (st.checked.wall_type == 2) {
    if (tl[0] == 0.0f || tl[3] == 0.0f) {
      r.reason = "a general part of the wall has length 0";
      return r;
    }
    const double ul = sx[0] / tl[0];  // mean U of the wall left of the junction
    const double ur = sx[2] / tl[3];  // and right of it
    const ZoneEnds z = column_zone(st);
    r.side = side_of(z, ZoneEnds{});
    r.zone[0] = static_cast<double>(tl[1]) + tl[2];
    // The attached element is no part of the envelope (the same air on both of
    // its sides), so the external and overall internal dimensions run the
    // wall through the junction, split at the zone's middle as the method
    // does. The internal dimensions stop at the element where it stands in
    // the indoor air and run through where it stands outdoors.
    const double lfull = static_cast<double>(tl[0] + tl[1]);
    const double rfull = static_cast<double>(tl[2] + tl[3]);
    set_all({element("left_wall", "left wall", "左側の壁", ul, lfull),
             element("right_wall", "right wall", "右側の壁", ur, rfull)});
    PsiConvention& in = r.conventions[static_cast<size_t>(LengthConvention::internal)];
    in.elements[0].length = static_cast<double>(tl[0]) + z.indoor / 2.0;
    in.elements[1].length = static_cast<double>(tl[3]) + z.indoor / 2.0;
  } else if (st.checked.wall_type == 3) {
    if (tl[0] == 0.0f || tl[3] == 0.0f) {
      r.reason = "a general part of the wall has length 0";
      return r;
    }
    // The horizontal wall is met by the column through-sections (part 2 along
    // x), the vertical wall by the row through-sections (part 2 along y).
    const double uh = sx[2] / tl[3];
    const double uv = sy[2] / tl[0];
    const ZoneEnds zc = column_zone(st);  // the vertical wall's thickness along x
    const ZoneEnds zr = row_zone(st);     // the horizontal wall's thickness along y
    r.side = side_of(zc, zr);
    r.zone[0] = static_cast<double>(tl[2]) * 2.0;
    r.zone[1] = static_cast<double>(tl[1]) * 2.0;
    const double th = tl[3];
    const double tv = tl[0];
    auto walls = [&](double lh, double lv) {
      return std::vector<PsiElement>{
          element("horizontal_wall", "horizontal wall (column sections)", "水平方向の壁（列の断面）", uh, lh),
          element("vertical_wall", "vertical wall (row sections)", "垂直方向の壁（行の断面）", uv, lv)};
    };
    // Each wall measured to the middle of the other's thickness (the method),
    // along its indoor surface (internal, and overall internal: both walls are
    // external elements), or along its outdoor surface (external).
    r.conventions[0].elements = walls(static_cast<double>(tl[2] + tl[3]), static_cast<double>(tl[0] + tl[1]));
    r.conventions[1].elements = walls(th + zc.indoor, tv + zr.indoor);
    r.conventions[2].elements = walls(th + zc.outdoor, tv + zr.outdoor);
    r.conventions[3].elements = r.conventions[1].elements;
  } else {
    r.reason = "the wall type cannot be computed";
    return r;
  }
  finish(r);
  r.available = true;
  return r;
}

}  // namespace qz1
