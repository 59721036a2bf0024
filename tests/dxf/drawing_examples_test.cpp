// The example drawings: each file is what the generator writes for it, and
// each one goes the whole road: read, paint every region with its material,
// convert, check, average transmittance, calculation.
//
// To write the example files again after changing a layout, run
//   QZ1_WRITE_EXAMPLES=1 ./qz1_core_tests --gtest_filter='ExampleDrawing*'
// from the build folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dxf/drawing_model.h"
#include "dxf/dxf_writer.h"
#include "indicators/average_transmittance.h"
#include "materials/material_file.h"
#include "materials/material_table.h"
#include "model/model_check.h"
#include "model/model_file.h"
#include "solver/calc_driver.h"
#include "support/files.h"
#include "text/text_file.h"

namespace qz1 {
namespace {

using test::DrawingLayout;

struct ExampleDrawing {
  const char* name;
  const char* file;
  DrawingLayout (*layout)();
  int regions;  // clicks needed to paint everything
  int wall_type;
  const char* pitch;
};

const ExampleDrawing kExamples[] = {
    {"plain_wall", "plain_wall.dxf", test::plain_wall_layout, 8, 1, "0.91"},
    {"t_junction", "t_junction.dxf", test::t_junction_layout, 12, 2, "2.9"},
};

std::string example_name(const ::testing::TestParamInfo<ExampleDrawing>& i) {
  return i.param.name;
}

std::string example_path(const ExampleDrawing& e) {
  return std::string(QZ1_EXAMPLES_DIR) + "/" + e.file;
}

class ExampleDrawingFile : public ::testing::TestWithParam<ExampleDrawing> {};

TEST_P(ExampleDrawingFile, IsWhatTheGeneratorWrites) {
  const ExampleDrawing& e = GetParam();
  const std::string bytes = test::layout_dxf_file(e.layout());
  if (std::getenv("QZ1_WRITE_EXAMPLES")) write_file_atomic(example_path(e), bytes);
  EXPECT_TRUE(test::matches_golden(bytes, example_path(e)));
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleDrawingFile, ::testing::ValuesIn(kExamples), example_name);

class ExampleDrawingRoad : public ::testing::TestWithParam<ExampleDrawing> {
 protected:
  void SetUp() override {
    read_material_file(st, QZ1_MATERIAL_FILE);
    set_default_colours(st);
    st.cb.message = [this](const std::string& m) { messages.push_back(m); };
  }

  // Clicks every cell whose material is not yet the layout's; one click
  // paints a whole region. Returns the number of clicks.
  int paint_layout(const DrawingLayout& lay) {
    int clicks = 0;
    for (int j = 0; j < lay.row_count(); ++j) {
      for (int i = 0; i < lay.cols(); ++i) {
        const int k = symbol_index(lay.symbol(i, j));
        if (st.input.model[i][j] == k) continue;
        st.paint_color = st.input.mat_table[static_cast<size_t>(k)].colour;
        EXPECT_TRUE(paint_at(st, d, (d.grid_x[i] + d.grid_x[i + 1]) / 2, (d.grid_y[j] + d.grid_y[j + 1]) / 2));
        ++clicks;
      }
    }
    return clicks;
  }

  void expect_model_is_layout(const DrawingLayout& lay) {
    for (int j = 0; j < lay.row_count(); ++j)
      for (int i = 0; i < lay.cols(); ++i)
        EXPECT_EQ(st.input.model[i][j], symbol_index(lay.symbol(i, j))) << "cell " << i << "," << j;
  }

  ModelState st;
  MainFormState form;
  Drawing d;
  std::vector<std::string> messages;
};

TEST_P(ExampleDrawingRoad, PaintsConvertsChecksAndCalculates) {
  const ExampleDrawing& e = GetParam();
  const DrawingLayout lay = e.layout();
  ASSERT_TRUE(load_drawing(st, form, d, read_file_bytes(example_path(e))));
  ASSERT_EQ(d.kx(), static_cast<int>(lay.x_lines.size()));
  ASSERT_EQ(d.ky(), static_cast<int>(lay.y_lines.size()));
  for (size_t i = 0; i < lay.x_lines.size(); ++i) EXPECT_FLOAT_EQ(d.grid_x[i], static_cast<float>(lay.x_lines[i]));

  EXPECT_EQ(paint_layout(lay), e.regions);
  expect_model_is_layout(lay);
  make_model(st, form, d);
  model_check(st, form);
  EXPECT_EQ(st.checked.wall_type, e.wall_type);

  form.Edit3 = e.pitch;
  form.Edit4 = "1";
  form.Edit5 = "1";
  average_transmittance_step(st, form);
  runQZ2D(st);
  ASSERT_TRUE(st.solution.converged);
  EXPECT_TRUE(messages.empty()) << messages.front();

  // The wall of both drawings: surface resistances 0.11 and 0.04, gypsum
  // board 12.5 mm, extruded polystyrene 25 mm, concrete 150 mm, mortar 20 mm.
  auto lambda = [&](int k) { return st.input.mat_table[static_cast<size_t>(k)].value; };
  const double r = 0.11 + 0.0125 / lambda(9) + 0.025 / lambda(13) + 0.15 / lambda(1) + 0.02 / lambda(3) + 0.04;
  const double u = 1.0 / r;
  EXPECT_NEAR(u, 0.829, 0.001);
  if (e.wall_type == 1) {
    EXPECT_NEAR(st.checked.ka, u, 1e-4 * u);
    EXPECT_NEAR(st.indicators.k_eff, u, 1e-3 * u);
    EXPECT_NEAR(st.indicators.beta_l, 1.0, 1e-3);
  } else {
    // Every through-section is the plain wall, so KA is its U-value; the slab
    // through the insulation makes the wall lose a third more.
    EXPECT_NEAR(st.checked.ka, u, 1e-4 * u);
    EXPECT_GT(st.indicators.beta_l, 1.2);
    EXPECT_LT(st.indicators.beta_l, 1.5);
  }
}

TEST_P(ExampleDrawingRoad, PaintingAgainAfterTheCheckStillFindsTheCells) {
  const ExampleDrawing& e = GetParam();
  const DrawingLayout lay = e.layout();
  ASSERT_TRUE(load_drawing(st, form, d, read_file_bytes(example_path(e))));
  paint_layout(lay);
  make_model(st, form, d);
  model_check(st, form);  // rebuilds the model state's drawing data in metres

  // The indoor air region painted as W instead, then converted again.
  st.paint_color = st.input.mat_table[kSymW].colour;
  ASSERT_TRUE(paint_at(st, d, 500, 50));
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_EQ(st.input.model[1][0], kSymW);
  make_model(st, form, d);
  EXPECT_EQ(form.StringGrid3.cell(2, st.input.ny), "W");
  EXPECT_TRUE(form.BitBtn2_visible);  // to be checked again
  EXPECT_FALSE(form.BitBtn3_visible);
}

// Check, average transmittance with the pitch, section and model type of the
// main window's fields, calculation.
void check_and_calculate(ModelState& st, MainFormState& form) {
  model_check(st, form);
  average_transmittance_step(st, form);
  runQZ2D(st);
  ASSERT_TRUE(st.solution.converged);
}

// Paints every cell of the drawing with the material of the model's cell
// (bottom-up rows), one click each.
void paint_like(ModelState& st, Drawing& d, const ModelState& model) {
  for (int j = 0; j < model.input.ny; ++j)
    for (int i = 0; i < model.input.nx; ++i) {
      st.paint_color = st.input.mat_table[static_cast<size_t>(model.input.model[i][j])].colour;
      ASSERT_TRUE(paint_at(st, d, (d.grid_x[i] + d.grid_x[i + 1]) / 2, (d.grid_y[j] + d.grid_y[j + 1]) / 2));
    }
}

class TypedModelDrawn : public ::testing::TestWithParam<const char*> {};

// A typed example model drawn with a line on every grid line (one region per
// cell) converts back into the same model and gives the same results.
TEST_P(TypedModelDrawn, ConvertsBackIntoTheSameModel) {
  ModelState typed;
  MainFormState typed_form;
  open_model_file(typed, typed_form, std::string(QZ1_EXAMPLES_DIR) + "/" + GetParam());
  check_and_calculate(typed, typed_form);

  // Grid lines in millimetres, the border strips 100 mm wide.
  std::vector<double> xs = {0, 100}, ys = {0, 100};
  for (int i = 1; i < typed.input.nx - 1; ++i)
    xs.push_back(xs.back() + 1000.0 * static_cast<double>(typed.input.xl[i]));
  for (int j = 1; j < typed.input.ny - 1; ++j)
    ys.push_back(ys.back() + 1000.0 * static_cast<double>(typed.input.yl[j]));
  xs.push_back(xs.back() + 100);
  ys.push_back(ys.back() + 100);
  std::vector<test::Seg> segs;
  for (double x : xs) segs.push_back({x, ys.front(), x, ys.back()});
  for (double y : ys) segs.push_back({xs.front(), y, xs.back(), y});

  ModelState st;
  MainFormState form;
  read_material_file(st, QZ1_MATERIAL_FILE);
  set_default_colours(st);
  Drawing d;
  ASSERT_TRUE(load_drawing(st, form, d, test::dxf_of(segs)));
  ASSERT_EQ(st.input.nx, typed.input.nx);
  ASSERT_EQ(st.input.ny, typed.input.ny);
  paint_like(st, d, typed);
  make_model(st, form, d);
  form.Edit3 = typed_form.Edit3;
  form.Edit4 = typed_form.Edit4;
  form.Edit5 = typed_form.Edit5;
  check_and_calculate(st, form);

  for (int i = 0; i < st.input.nx; ++i) EXPECT_FLOAT_EQ(st.input.xl[i], typed.input.xl[i]) << "column " << i;
  for (int j = 0; j < st.input.ny; ++j) EXPECT_FLOAT_EQ(st.input.yl[j], typed.input.yl[j]) << "row " << j;
  for (int i = 0; i < st.input.nx; ++i)
    for (int j = 0; j < st.input.ny; ++j)
      EXPECT_EQ(st.input.model[i][j], typed.input.model[i][j]) << "cell " << i << "," << j;
  EXPECT_EQ(st.checked.wall_type, typed.checked.wall_type);
  EXPECT_FLOAT_EQ(st.checked.ka, typed.checked.ka);
  EXPECT_FLOAT_EQ(st.indicators.k_eff, typed.indicators.k_eff);
  EXPECT_FLOAT_EQ(st.indicators.beta_l, typed.indicators.beta_l);
}

INSTANTIATE_TEST_SUITE_P(Examples, TypedModelDrawn, ::testing::Values("plain_wall.qz1", "t_junction.qz1", "corner.qz1"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           std::string n = i.param;
                           return n.substr(0, n.find('.'));
                         });

TEST(TJunctionDrawing, CloseToTheTypedModelOfTheSameWall) {
  // examples/t_junction.qz1 describes the same wall and slab with more model
  // columns and rows near the slab; the drawing has lines only where the
  // material changes, so its mesh is coarser there and βl comes out a few
  // per cent higher.
  ModelState typed;
  MainFormState typed_form;
  open_model_file(typed, typed_form, std::string(QZ1_EXAMPLES_DIR) + "/t_junction.qz1");
  check_and_calculate(typed, typed_form);

  ModelState st;
  MainFormState form;
  read_material_file(st, QZ1_MATERIAL_FILE);
  set_default_colours(st);
  Drawing d;
  ASSERT_TRUE(load_drawing(st, form, d, read_file_bytes(std::string(QZ1_EXAMPLES_DIR) + "/t_junction.dxf")));
  const DrawingLayout lay = test::t_junction_layout();
  for (int j = 0; j < lay.row_count(); ++j)
    for (int i = 0; i < lay.cols(); ++i) {
      st.paint_color = st.input.mat_table[static_cast<size_t>(symbol_index(lay.symbol(i, j)))].colour;
      paint_at(st, d, (d.grid_x[i] + d.grid_x[i + 1]) / 2, (d.grid_y[j] + d.grid_y[j + 1]) / 2);
    }
  make_model(st, form, d);
  form.Edit3 = typed_form.Edit3;
  form.Edit4 = typed_form.Edit4;
  form.Edit5 = typed_form.Edit5;
  check_and_calculate(st, form);

  EXPECT_FLOAT_EQ(st.checked.model_len, typed.checked.model_len);
  EXPECT_FLOAT_EQ(st.checked.ka, typed.checked.ka);
  EXPECT_NEAR(st.indicators.beta_l, typed.indicators.beta_l, 0.05 * typed.indicators.beta_l);
  EXPECT_GE(st.indicators.beta_l, typed.indicators.beta_l);
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleDrawingRoad, ::testing::ValuesIn(kExamples), example_name);

}  // namespace
}  // namespace qz1
