// The coldest point of the indoor-side surfaces of a solved calculation, and
// the node temperature lookup the results drawings share.
#pragma once

#include "model/model_state.h"

namespace qz1 {

// Value of a node without temperature.
inline constexpr float kNoTemperature = -9999.0f;

// Temperature of node (i, j): tem[ml[i][j]] when the node lies inside the mesh
// and has a number; otherwise false and t = kNoTemperature.
bool node_temperature(const ModelState& st, int i, int j, float& t);
// The same as a value: kNoTemperature for a node without temperature.
float nodeTemperature(const ModelState& st, int i, int j);

// Position of mesh node i along x: xxl[0] + ... + xxl[i] (single precision,
// summed from index 0). Y likewise from yyl, from the bottom.
float node_x(const ModelState& st, int i);
float node_y(const ModelState& st, int j);
// Total mesh height T = yyl[0] + ... + yyl[cny-1].
float mesh_height(const ModelState& st);

struct MinSurfacePoint {
  bool found = false;
  int i = -1;  // mesh node
  int j = -1;
  float x = 0;            // metres from the model's left edge: X(i)
  float y = 0;            // metres from the model's top edge: T - Y(j)
  float temperature = 0;  // deg C
};

// findMinSurfaceTemperature: the coldest node on the indoor-side faces, by
// wall_type: 1 the lower faces, -1 the upper faces, 2 the faces bordering air
// surface cells from below, from the right and from the left, 3 from below and
// from the right; any other wall type has no search (found = false).
MinSurfacePoint findMinSurfaceTemperature(const ModelState& st);

}  // namespace qz1
