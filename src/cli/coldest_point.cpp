/*
 * Turns the coldest surface node into model coordinates and a temperature factor: 15 degrees
 * between 20 inside and 0 outside gives 0.75. Equal temperatures return nothing, as they would
 * divide by zero.
 */
#include "cli/coldest_point.h"

#include "solver/min_surface.h"

namespace qz1::cli {

std::optional<ColdestPoint> find_coldest_point(const ModelState& st) {
  const MinSurfacePoint p = findMinSurfaceTemperature(st);
  if (!p.found) return std::nullopt;
  const double dt = static_cast<double>(st.t_in) - static_cast<double>(st.t_out);
  if (dt == 0.0) return std::nullopt;
  ColdestPoint c;
  c.x = node_x(st, p.i);
  c.y = node_y(st, p.j);  // from the bottom; the drawings measure from the top
  c.temperature = p.temperature;
  c.f_rsi = (c.temperature - static_cast<double>(st.t_out)) / dt;
  return c;
}

}  // namespace qz1::cli
