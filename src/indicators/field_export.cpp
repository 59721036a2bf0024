/*
 * Serialises a HeatField into one in-memory string, either CSV text or big-endian binary VTK,
 * before any file is touched. write_field_file picks the format from the path's extension and
 * hands the finished string to write_file_atomic. Both builders read node values through
 * temperature and node_flux, so the two formats agree on them. NaN marks an absent value: the CSV
 * drops the node or leaves the column blank, while VTK stores the NaN itself to keep its grid
 * complete.
 */
#include "indicators/field_export.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "text/text_file.h"

namespace qz1 {

namespace {

// A number in the "C" form with 9 significant digits (a float read back
// exactly); nothing for NaN.
void append_number(std::string& out, double v) {
  // The caller still writes its commas, so a node with a temperature but no flux keeps eight
  // columns, the last three empty.
  if (std::isnan(v)) return;
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 9);
  out.append(buf, r.ptr);
}

// ext must be given in lower case, since only the characters of s are folded: "A.VTK" matches
// ".vtk".
bool ends_with_ci(const std::string& s, const char* ext) {
  const size_t n = std::strlen(ext);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = s[s.size() - n + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != ext[i]) return false;
  }
  return true;
}

// Big-endian 32-bit values, as the legacy VTK format stores binary data.
void put_be32(std::string& out, uint32_t u) {
  const char b[4] = {static_cast<char>(u >> 24), static_cast<char>(u >> 16), static_cast<char>(u >> 8),
                     static_cast<char>(u)};
  out.append(b, 4);
}
void put_float(std::string& out, float v) {
  put_be32(out, std::bit_cast<uint32_t>(v));
}
void put_int(std::string& out, int32_t v) {
  put_be32(out, static_cast<uint32_t>(v));
}
// A heat-flux vector in the plane: x, y and z = 0 (NaN throughout where the
// vector has none).
void put_vector(std::string& out, float qx, float qy) {
  put_float(out, qx);
  put_float(out, qy);
  // Testing qx alone is enough because a vector's two components are NaN together.
  put_float(out, std::isnan(qx) ? qx : 0.0f);
}

std::string printable_title(const std::string& title) {
  std::string t;
  for (char c : title) {
    if (t.size() >= 200) break;
    // Works byte by byte, so a three-byte UTF-8 character becomes three underscores. Line breaks
    // are replaced too, which keeps the title on the single header line the format allows.
    t += (c >= 0x20 && c < 0x7F) ? c : '_';
  }
  return t.empty() ? "QZ1" : t;
}

}  // namespace

std::string field_csv(const HeatField& f) {
  std::string out = std::string(kFieldCsvHeader) + "\r\n";
  if (f.empty()) return out;
  out.reserve(out.size() + f.t.size() * 64);
  for (int l = 0; l < f.rows; ++l) {
    for (int k = 0; k < f.cols; ++k) {
      const float t = f.temperature(k, l);
      if (std::isnan(t)) continue;
      const std::array<float, 2> q = f.node_flux(k, l);
      out += std::to_string(k);
      out += ',';
      out += std::to_string(l);
      out += ',';
      append_number(out, f.x[static_cast<size_t>(k)]);
      out += ',';
      append_number(out, f.y[static_cast<size_t>(l)]);
      out += ',';
      append_number(out, t);
      out += ',';
      append_number(out, q[0]);
      out += ',';
      append_number(out, q[1]);
      out += ',';
      append_number(out, std::isnan(q[0]) ? q[0] : std::hypot(q[0], q[1]));
      out += "\r\n";
    }
  }
  return out;
}

std::string field_vtk(const HeatField& f, const std::string& title) {
  if (f.empty()) throw std::invalid_argument("no temperature field to write");
  const int nx = f.cols;
  const int ny = f.rows;
  const size_t points = static_cast<size_t>(nx) * static_cast<size_t>(ny);
  // A cell needs a node on each side, so 4 by 3 nodes give 12 points but 6 cells. Mesh cell (k, l)
  // ends at node (k, l), which is why the cell loops below start at 1.
  const size_t cells = static_cast<size_t>(nx - 1) * static_cast<size_t>(ny - 1);
  std::string out;
  // Each point takes 4 bytes of temperature and 12 of vector; each cell takes 4 + 12 + 4.
  out.reserve(400 + points * 16 + cells * 20);
  out += "# vtk DataFile Version 3.0\n";
  out += printable_title(title) + "\n";
  out += "BINARY\nDATASET RECTILINEAR_GRID\n";
  out += "DIMENSIONS " + std::to_string(nx) + " " + std::to_string(ny) + " 1\n";
  out += "X_COORDINATES " + std::to_string(nx) + " float\n";
  for (double v : f.x) put_float(out, static_cast<float>(v));
  // The leading line break separates this keyword from the binary block before it, which has no
  // terminator of its own.
  out += "\nY_COORDINATES " + std::to_string(ny) + " float\n";
  for (double v : f.y) put_float(out, static_cast<float>(v));
  out += "\nZ_COORDINATES 1 float\n";
  put_float(out, 0.0f);
  // Points and cells run along x first, then y.
  out += "\nPOINT_DATA " + std::to_string(points) + "\n";
  out += "SCALARS temperature float 1\nLOOKUP_TABLE default\n";
  for (int l = 0; l < ny; ++l)
    for (int k = 0; k < nx; ++k) put_float(out, f.temperature(k, l));
  out += "\nVECTORS heat_flux float\n";
  for (int l = 0; l < ny; ++l)
    for (int k = 0; k < nx; ++k) {
      const std::array<float, 2> q = f.node_flux(k, l);
      put_vector(out, q[0], q[1]);
    }
  out += "\nCELL_DATA " + std::to_string(cells) + "\n";
  out += "SCALARS heat_flux_density float 1\nLOOKUP_TABLE default\n";
  for (int l = 1; l < ny; ++l)
    for (int k = 1; k < nx; ++k) put_float(out, f.flux(k, l));
  out += "\nVECTORS cell_heat_flux float\n";
  for (int l = 1; l < ny; ++l)
    for (int k = 1; k < nx; ++k) put_vector(out, f.qx[f.at(k, l)], f.qy[f.at(k, l)]);
  out += "\nSCALARS symbol int 1\nLOOKUP_TABLE default\n";
  for (int l = 1; l < ny; ++l)
    for (int k = 1; k < nx; ++k) put_int(out, f.symbol[f.at(k, l)]);
  out += "\n";
  return out;
}

bool has_field_extension(const std::string& path, bool vtk) {
  return ends_with_ci(path, vtk ? ".vtk" : ".csv");
}

bool is_field_file_name(const std::string& path) {
  return has_field_extension(path, false) || has_field_extension(path, true);
}

void write_field_file(const HeatField& f, const std::string& path, const std::string& title) {
  // Checked before the extension, so an empty field is reported first even when the name is wrong
  // as well.
  if (f.empty()) throw std::invalid_argument("no temperature field to write: calculate first");
  if (ends_with_ci(path, ".csv"))
    write_file_atomic(path, field_csv(f));
  else if (ends_with_ci(path, ".vtk"))
    write_file_atomic(path, field_vtk(f, title));
  else
    throw std::invalid_argument("'" + path + "': a field file name must end in .csv or .vtk");
}

}  // namespace qz1
