// The temperature and heat-flux field in files that other programs read: a
// CSV table of the nodes and a legacy VTK rectilinear grid.
#pragma once

#include <string>

#include "indicators/heat_field.h"

namespace qz1 {

// The header of the node table.
inline constexpr const char* kFieldCsvHeader = "i,j,x_m,y_m,temperature_C,qx_W_m2,qy_W_m2,q_W_m2";

// One line per node that has a temperature, row by row from the bottom and
// along x within a row: the mesh indices i (column) and j (row), the node's
// position in metres from the model's lower-left corner, its temperature in
// deg C and the heat-flux density there (the mean of the vectors of the
// conducting cells around it: x, y and the magnitude, W/m²). Numbers in the
// "C" locale with 9 significant digits, CR LF line ends.
std::string field_csv(const HeatField& f);

// A legacy VTK file (version 3.0, BINARY: big-endian 32-bit values, which keep
// the NaN of nodes and cells outside the wall that the ASCII form cannot
// carry) of the mesh as a rectilinear grid of the nodes in metres, with
// z = 0. Point data: "temperature" (deg C) and "heat_flux" (the node vectors,
// W/m²). Cell data: "heat_flux_density" (|q|, W/m²), "cell_heat_flux" (the
// cell vectors) and "symbol" (the material's symbol index, negative for
// air-side cells). VTK cell (a, b) is mesh cell (a + 1, b + 1). The title line
// is `title` in printable ASCII, cut to 200 characters.
std::string field_vtk(const HeatField& f, const std::string& title);

// Writes field_csv or field_vtk by the path's extension (.csv or .vtk, any
// case), whole or not at all. Throws std::invalid_argument for another
// extension or an empty field, FileError when the file cannot be written.
void write_field_file(const HeatField& f, const std::string& path, const std::string& title);

// True when the path ends in .csv or .vtk (any case).
bool is_field_file_name(const std::string& path);
// True when the path ends in .vtk (`vtk`) or .csv, any case.
bool has_field_extension(const std::string& path, bool vtk);

}  // namespace qz1
