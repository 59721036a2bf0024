// A drawing made into a model in one step: read, its regions painted by the
// layer map, and converted into the main window's grids, as the
// model-creation window does it with painting by hand.
#pragma once

#include <string>
#include <string_view>

#include "dxf/drawing_model.h"
#include "dxf/dxf_read.h"
#include "dxf/layer_map.h"

namespace qz1 {

struct DrawingConversion {
  Drawing drawing;
  DxfReadInfo info;
  LayerPainting painting;
};

// Reads the drawing (load_drawing with `opt`), paints every region by the
// closed outline of a mapped layer that holds it (paint_by_layers) and makes
// the model (make_model): the main window's grids then hold it at the
// model-check step. The reader's notes on a drawing it read (slanted lines,
// entities passed over, doubtful units) go to st.cb.message as usual.
// Throws UserError naming the reason when the drawing cannot be read (the
// reader's own message), when an outline is refused, or when a layer of the
// drawing has no entry in the map or a region gets no material
// (layer_painting_problems). On a failure that comes after the reading, the
// drawing and model made from it stay in st and form, unpainted.
DrawingConversion convert_drawing(ModelState& st, MainFormState& form, std::string_view bytes, const LayerMap& map,
                                  const DxfReadOptions& opt = {});

}  // namespace qz1
