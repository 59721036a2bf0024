// The indicator panels of the results window: short blocks of text with the
// section U-values, the wall data, KA, the temperatures, β, βl and K, and two
// small queries about the calculation mesh (how many materials it holds, and
// which surface resistances apply).
//
// Layout units, measured with the canvas's font at the time the panel is
// written: line height lh = text height of "あＱ" + 1, indent d = text height
// of "あＱ", gap g = 2·text height / 3 (bridge panel). Texts follow each other
// at the current position; a new line returns to the panel's left edge lh
// lower.
#pragma once

#include "model/model_state.h"
#include "render/canvas.h"

namespace qz1::ui {

// Pitch, wall length, representative section, wall parts, the section
// U-values and KA. When the box is less than ten font heights high the font
// height becomes h / 10 for the panel and is set back at its end. Leaves the
// current position at (x, two lines below the KA line). w is not used.
void drawSectionPanel(Canvas& c, const ModelState& st, int x, int y, int w, int h);

// Air temperatures, β (or the text that it cannot be defined), βl and K,
// with the same font rule. Leaves the current position at (x, two lines below
// the K line).
void drawBridgePanel(Canvas& c, const ModelState& st, int x, int y, int w, int h);

// The section U-values and the wall data as far as they have been computed
// (display before the thermal-bridge calculation). Keeps the font.
void drawModelViewPanel(Canvas& c, const ModelState& st, int x, int y, int w, int h);

// Number of distinct symbol indices below 31 in the calculation mesh (0
// before the first calculation).
int countMaterials(const ModelState& st);

// Surface resistance [m²K/W]: indoor, the value of row V when the mesh holds
// a V cell, otherwise of row W; outdoor, row X when the mesh holds an X cell,
// otherwise row Y.
float surfaceResistance(const ModelState& st, bool indoor);

}  // namespace qz1::ui
