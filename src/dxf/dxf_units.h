// The units of a drawing: which ones a reading takes ($INSUNITS of the
// HEADER section, or the caller's units in their place), the conversion of
// coordinate tokens to millimetres, the code page of the drawing's names
// ($DWGCODEPAGE), and the warning when the extent suggests wrong units.
#pragma once

#include <string>

#include "dxf/dxf_groups.h"

namespace qz1 {

// The units a drawing's coordinates are taken in. FromFile: the file's
// $INSUNITS (1 inch, 4 mm, 5 cm, 6 m; 0 or none: unitless, read as mm; any
// other value: reported and read as mm).
enum class DxfUnits { FromFile, Millimetre, Centimetre, Metre, Inch };

// Where the units a reading used came from.
enum class DxfUnitsSource {
  Unitless,  // no $INSUNITS, or 0: taken as mm
  File,      // $INSUNITS named units that are read
  Unknown,   // $INSUNITS named other units: reported, taken as mm
  Caller,    // DxfReadOptions::units replaced the file's units
};

// A short name of units for messages and windows: "mm", "cm", "m", "インチ";
// "ファイルの単位" for FromFile.
const char* dxf_units_name(DxfUnits u);

// Millimetres per drawing unit (25.4 for Inch); 1 for Millimetre and FromFile.
double dxf_units_factor(DxfUnits u);

// Extents beyond which the units are probably wrong: a drawing whose
// narrower side (its length, for lines along one direction only) is above 0
// and below kDxfSmallExtentMm, or with a side wider than kDxfLargeExtentMm,
// gets a warning after it has been read.
inline constexpr float kDxfSmallExtentMm = 1.0f;
inline constexpr float kDxfLargeExtentMm = 100000.0f;

// How the notes on units begin (units the reader does not take, an
// implausible extent).
inline constexpr const char* kDxfUnitsNote = "図面の単位（$INSUNITS = ";
inline constexpr const char* kDxfExtentNote = "図面の大きさが";

// A $INSUNITS value that names units the reader does not take.
std::string dxf_unknown_units_message(const std::string& value);
// The extent warning: width and height in mm and the units used.
std::string dxf_extent_message(float width_mm, float height_mm, DxfUnits used);

namespace dxf {

// The units one reading takes.
struct UnitsChoice {
  DxfUnits units = DxfUnits::Millimetre;  // never FromFile
  DxfUnitsSource source = DxfUnitsSource::Unitless;
  std::string file_insunits;  // the $INSUNITS value as written; empty when there is none
  std::string note;           // dxf_unknown_units_message for Unknown, else empty
};

// The units of a drawing with this frame: `wanted`, unless it is FromFile,
// else what the file's $INSUNITS names.
UnitsChoice choose_units(const FileFrame& frame, DxfUnits wanted);

// How the coordinate tokens of a drawing become millimetres. A drawing in mm
// is not scaled: its coordinates are read as 32-bit floats and kept as they
// are.
struct UnitScale {
  bool scaled = false;
  double factor = 1.0;
  bool sjis_names = false;  // the drawing's names are Shift-JIS ($DWGCODEPAGE)
};

UnitScale unit_scale(DxfUnits used, const FileFrame& frame);

// A coordinate: the whole token a decimal number within the float range.
bool parse_coordinate(const std::string& tok, float& v);

// A coordinate as a double (for the arithmetic of scaled drawings and of
// blocks): the whole token a finite decimal number.
bool parse_coordinate_double(const std::string& tok, double& v);

// A value in drawing units to millimetres as a 32-bit float; false when it
// does not fit.
bool units_to_mm(double v, const UnitScale& u, float& out);

// A coordinate token of an entity outside any block, in mm.
bool coordinate_mm(const std::string& tok, const UnitScale& u, float& v);

// The extent warning for a drawing of this width and height in mm, or an
// empty string when the extent is plausible. A wall section drawn in metres
// and read as mm is a few mm wide and less than one mm thick: the narrower
// side tells. Lines along one direction only have no narrower side; their
// length does.
std::string extent_note(float width_mm, float height_mm, DxfUnits used);

}  // namespace dxf
}  // namespace qz1
