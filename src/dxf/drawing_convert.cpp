#include "dxf/drawing_convert.h"

#include <vector>

#include "model/errors.h"

namespace qz1 {

DrawingConversion convert_drawing(ModelState& st, MainFormState& form, std::string_view bytes, const LayerMap& map,
                                  const DxfReadOptions& opt) {
  // The reader shows why it refuses a drawing through the message callback;
  // here that reason becomes the error, while its notes on a drawing it read
  // pass on as they are.
  std::vector<std::string> said;
  const auto shown = st.cb.message;
  auto pass_on_notes = [&] {
    st.cb.message = shown;
    if (shown)
      for (const std::string& m : said) shown(m);
  };
  st.cb.message = [&said](const std::string& m) { said.push_back(m); };
  DrawingConversion out;
  bool loaded = false;
  try {
    loaded = load_drawing(st, form, out.drawing, bytes, nullptr, opt, &out.info);
  } catch (...) {
    // Refused after the reading (too few or too many grid lines): the
    // reader's notes, such as doubtful units, explain the refusal.
    pass_on_notes();
    throw;
  }
  if (!loaded) {
    st.cb.message = shown;
    std::string reason = "図面を読み込めません";
    if (!said.empty()) reason += "：" + said.back();
    throw UserError(reason);
  }
  pass_on_notes();

  out.painting = paint_by_layers(out.drawing, out.info.segments, out.info.layers, map);
  const std::string problems = layer_painting_problems(out.painting);
  if (!problems.empty()) throw UserError(problems);
  apply_layer_painting(st, out.drawing, out.painting);
  make_model(st, form, out.drawing);
  return out;
}

}  // namespace qz1
