/*
 * Turns the found flag of coldest_surface_point into an optional, so absence carries no zero
 * coordinates to misread.
 */
#include "indicators/coldest_point.h"

#include "indicators/condensation.h"

namespace qz1 {

std::optional<ColdestPoint> find_coldest_point(const ModelState& st) {
  const SurfacePoint p = coldest_surface_point(st);
  if (!p.found) return std::nullopt;
  return ColdestPoint{p.x, p.y, p.temperature, p.f_rsi};
}

}  // namespace qz1
