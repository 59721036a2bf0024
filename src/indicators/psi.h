// The two-dimensional coupling coefficient L2D and the linear thermal
// transmittance ψ = L2D − Σ Uj·lj of the modelled junction, for the method's
// own wall-part lengths and for the internal, external and overall internal
// dimensions. The lengths come from the sections of the model check: the
// general parts of the wall (through-sections), and the junction zone (the
// sections whose material run starts at the cut edge), whose free end tells
// whether the zone interrupts the indoor or the outdoor surface.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/model_state.h"

namespace qz1 {

enum class LengthConvention { method = 0, internal = 1, external = 2, overall_internal = 3 };
inline constexpr int kLengthConventionCount = 4;

// Key of a convention in the batch command's JSON and CSV: "method",
// "internal", "external", "overall_internal".
const char* convention_key(LengthConvention c);
// What the lengths of a convention are, in English and in Japanese.
const char* convention_words(LengthConvention c);
const char* convention_words_ja(LengthConvention c);

// One flanking wall element: its U-value and the length it is charged with.
// The U-value is the mean of the section U-values of the element's general
// part; for a plain wall the dimension conventions take the representative
// section's U-value instead (the undisturbed wall).
struct PsiElement {
  std::string key;      // "wall", "left_wall", "right_wall", "horizontal_wall", "vertical_wall"
  std::string name;     // in words
  std::string name_ja;  // in Japanese
  double u = 0;         // W/(m²K)
  double length = 0;    // m
};

struct PsiConvention {
  LengthConvention convention = LengthConvention::method;
  std::vector<PsiElement> elements;
  double sum_ul = 0;  // Σ Uj·lj, W/(m·K)
  double psi = 0;     // L2D − Σ Uj·lj, W/(m·K)
};

// Where the junction zone of a T-junction or a corner sits.
enum class JunctionSide {
  none,     // plain wall: no junction zone
  indoor,   // the zone's free ends face the indoor air (interrupting the outdoor surface)
  outdoor,  // the zone's free ends face the outdoor air
  mixed,    // some free ends indoor, some outdoor, or none at all
};

struct PsiResult {
  bool available = false;
  std::string reason;  // why not available (English)
  int wall_type = 0;
  double l2d = 0;         // total gain / |ΔT|, W/(m·K)
  double delta_t = 0;     // |θi − θe|
  double total_gain = 0;  // W/m
  JunctionSide side = JunctionSide::none;
  // Thickness of the junction zone along each wall: for a T-junction the
  // attached element's width (zone[0]); for a corner the vertical wall's
  // thickness along x (zone[0]) and the horizontal wall's thickness along y
  // (zone[1]).
  double zone[2] = {0, 0};
  std::array<PsiConvention, kLengthConventionCount> conventions;

  const PsiConvention& at(LengthConvention c) const { return conventions[static_cast<size_t>(c)]; }
};

// L2D and ψ of a solved calculation (st.solution.converged, st.indicators.balance in W/m, the
// sections, parts and tl_s of the indicator step). Not available for a
// calculation that did not converge, equal temperatures or a wall type that
// cannot be computed.
PsiResult compute_psi(const ModelState& st);

}  // namespace qz1
