// Symbol indices 0..35 ('0'..'9' -> 0..9, 'A'..'Z' -> 10..35) and their
// classes. The index is also the row of the material table.
#pragma once

namespace qz1 {

inline constexpr int kSymbolCount = 36;

inline constexpr int kSymR = 27;  // air layer, thickness along x, 2·Ra
inline constexpr int kSymS = 28;  // air layer, thickness along x, Ra
inline constexpr int kSymT = 29;  // air layer, thickness along y, 2·Ra
inline constexpr int kSymU = 30;  // air layer, thickness along y, Ra
inline constexpr int kSymV = 31;  // indoor air surface 1
inline constexpr int kSymW = 32;  // indoor air surface 2
inline constexpr int kSymX = 33;  // outdoor air surface 1
inline constexpr int kSymY = 34;  // outdoor air surface 2
inline constexpr int kSymZ = 35;  // cut edge

inline constexpr bool is_solid(int s) {
  return s >= 1 && s <= 26;
}
inline constexpr bool is_air_layer(int s) {
  return s >= kSymR && s <= kSymU;
}
inline constexpr bool is_surface(int s) {
  return s >= kSymV && s <= kSymY;
}
inline constexpr bool is_indoor(int s) {
  return s == kSymV || s == kSymW;
}
inline constexpr bool is_outdoor(int s) {
  return s == kSymX || s == kSymY;
}
// Only boundary symbols may stand in the border ring.
inline constexpr bool is_boundary(int s) {
  return s >= kSymV && s <= kSymZ;
}

// The standard symbol character of index i.
inline constexpr char standard_symbol(int i) {
  return i < 10 ? static_cast<char>('0' + i) : static_cast<char>('A' + i - 10);
}

}  // namespace qz1
