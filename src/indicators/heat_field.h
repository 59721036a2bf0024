// The temperature and heat-flux field of a solved calculation, in the form
// the colour maps, the probe and the field files read it: node positions and
// temperatures, the heat-flux density of every conducting mesh cell, and the
// heat flow through each class of air-side surface.
//
// Mesh node (k, l) lies at (x[k], y[l]), metres from the model's left and
// bottom edges (the single-precision sums of the cell widths that the
// drawings use). Mesh cell (k, l) spans x[k-1]..x[k] and y[l-1]..y[l] (the
// left and bottom edges at 0 for k = 0 and l = 0) and has the corner nodes
// (k-1, l-1), (k, l-1), (k-1, l) and (k, l).
//
// Inside a cell the temperature is the bilinear interpolation of its four
// corners, so its gradient at the cell's centre is the mean of the
// differences along the cell's two edges in each direction; the heat-flux
// density there is q = −λ·∇T with the cell's conductivity λ (an air layer's
// equivalent conductivity). On a layered wall this is exactly the 1-D flux
// U·ΔT in every cell.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "model/model_state.h"

namespace qz1 {

// Heat flow through one class of air-side surface (W per metre of wall
// depth), split like the heat balance into the nodes where heat enters the
// wall (gain, ≥ 0) and those where it leaves (loss, ≤ 0).
struct SurfaceFlow {
  double gain = 0;
  double loss = 0;
  double net() const { return gain + loss; }
};

// The surface classes in the heat balance's order.
enum SurfaceClass { kSurfaceV = 0, kSurfaceW = 1, kSurfaceX = 2, kSurfaceY = 3 };

class HeatField {
 public:
  int cols = 0;           // mesh columns (cnx)
  int rows = 0;           // mesh rows (cny)
  std::vector<double> x;  // [cols] node positions from the left edge (m)
  std::vector<double> y;  // [rows] node positions from the bottom edge (m)
  // Node temperatures (deg C) at [k * rows + l]; NaN where there is no node.
  std::vector<float> t;
  // Heat-flux density of cell (k, l) at [k * rows + l] (W/m², x to the right,
  // y upwards); NaN for cells that do not conduct or miss a corner node.
  std::vector<float> qx;
  std::vector<float> qy;
  // The symbol index of every cell (negative for air-side cells).
  std::vector<int8_t> symbol;
  // Heat flow through the surfaces of each class (V, W, X, Y): at every
  // surface node, the surface coefficients of the air-side cells around it
  // over half of each face they share with the wall, times the air's
  // temperature less the node's.
  std::array<SurfaceFlow, 4> surface{};
  float t_min = 0;  // lowest and highest node temperature
  float t_max = 0;
  float q_max = 0;           // largest |q| of a cell
  float q_min_positive = 0;  // smallest |q| above zero (0 when there is none)

  bool empty() const { return cols < 2 || rows < 2; }
  double width() const { return x.empty() ? 0.0 : x.back(); }
  double height() const { return y.empty() ? 0.0 : y.back(); }
  size_t at(int k, int l) const { return static_cast<size_t>(k) * static_cast<size_t>(rows) + static_cast<size_t>(l); }
  double cell_left(int k) const { return k > 0 ? x[static_cast<size_t>(k) - 1] : 0.0; }
  double cell_bottom(int l) const { return l > 0 ? y[static_cast<size_t>(l) - 1] : 0.0; }
  // Temperature of node (k, l); NaN outside the mesh or without a node.
  float temperature(int k, int l) const;
  // True when cell (k, l) conducts and has all four corner temperatures.
  bool has_flux(int k, int l) const;
  // |q| of cell (k, l) (W/m²); NaN when the cell has none.
  float flux(int k, int l) const;
  // The heat-flux vector at node (k, l): the mean of the cells around it that
  // have one; NaN components when none has.
  std::array<float, 2> node_flux(int k, int l) const;

  // The cell column or row whose span holds the coordinate (the first of
  // positive size, so a point on an edge goes to the cell before it); -1
  // outside the mesh.
  int column_at(double px) const;
  int row_at(double py) const;
  // The cell with a field (has_flux) that holds a point; on an edge shared
  // by several cells, the first of them that has one.
  std::optional<std::pair<int, int>> field_cell_at(double px, double py) const;
  // The temperature at a point (metres from the lower-left corner),
  // interpolated bilinearly in the cell that holds it; nothing outside the
  // wall (air-side cells, outside the model, cells missing a corner).
  std::optional<double> temperature_at(double px, double py) const;
  // |q| of the cell holding the point.
  std::optional<double> flux_at(double px, double py) const;
};

// Node positions along one axis: lengths[0] + … + lengths[i] for i <
// count, summed in single precision one term after another, the positions
// the drawings use.
std::vector<double> node_positions(const Array1D<float>& lengths, int count);

// The field of the last calculation, or an empty field when there is none
// with temperatures in deg C (before a calculation, after one that failed, or
// when the mesh arrays do not match the counts the state names).
HeatField compute_heat_field(const ModelState& st);

}  // namespace qz1
