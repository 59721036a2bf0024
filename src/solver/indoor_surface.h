// The coldest point of the indoor surface of a solved calculation: the node
// of lowest temperature over every cell face between the indoor air (V or W)
// and a conducting cell of the wall, wherever the face lies in the mesh.
//
// Unlike the marker search by wall type (min_surface.h), which scans the mesh
// from one or two sides and counts only solid cells, this search
//  - takes every face, so recesses, pockets under an overhang, re-entrant
//    corners and faces that no scan from the edge reaches all count;
//  - counts the air layers R..U as part of the wall (their face to the room
//    is indoor surface like any other);
//  - never takes a face to the outdoor air (X, Y) or to the cut edge (Z), so
//    a balcony slab or any other element standing in outdoor air is left out.
// A node on an indoor face counts even when it also touches outdoor air (the
// end of an indoor face).
#pragma once

#include "model/model_state.h"

namespace qz1 {

struct IndoorSurfacePoint {
  bool found = false;
  int i = -1;  // mesh node
  int j = -1;
  double x = 0;            // m from the model's left edge: node_x(i)
  double y = 0;            // m from the model's bottom edge: node_y(j)
  double temperature = 0;  // deg C
  // (θsi − θe)/(θi − θe): the dimensionless solution at the node when the
  // calculation kept it, else from the temperature; NaN when the air
  // temperatures are equal and there is no dimensionless solution.
  double f_rsi = 0;
};

// The search over the calculation in st. Temperatures are compared in double:
// T = t_out + (t_in − t_out)·θ from st.solution.theta when it holds one value per node,
// else the float node temperatures tem. Of equal temperatures the node with
// the smallest x wins, and of those the one with the smallest y, so the point
// does not move between runs or with the order of the faces. Not found when
// there is no calculation mesh or no face between indoor air and the wall.
IndoorSurfacePoint findIndoorSurfacePoint(const ModelState& st);

}  // namespace qz1
