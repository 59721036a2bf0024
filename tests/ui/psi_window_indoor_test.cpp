// The ψ window's figure on a balcony slab: its mark and its θsi,min are those
// of the indoor surface, not of the balcony's underside in the outdoor air
// that the marker search by wall type takes.
#include <QFontMetrics>
#include <QLabel>
#include <fstream>
#include <string>

#include "indicators/average_transmittance.h"
#include "model/main_form_state.h"
#include "model/model_check.h"
#include "model/model_file.h"
#include "render/model_figure.h"
#include "solver/indoor_surface.h"
#include "solver/min_surface.h"
#include "support/fixtures.h"
#include "text/format.h"
#include "ui/main_window.h"
#include "ui/psi_window.h"
#include "ui/ui_fixture.h"

namespace qz1::ui::test {
namespace {

// A floor slab through the outer wall into a balcony with outdoor air above
// and below it, with the roof along the top, saved as a model file.
std::string write_balcony(const std::string& path) {
  ModelState m;
  MainFormState f;
  qz1::test::set_test_materials(m);
  qz1::test::build_model(m, f, {0.6, 0.2, 0.5, 0.5}, {0.2, 0.4, 0.15, 0.5},
                         {"ZXXXXZ", "XX111Z", "XX3VVZ", "X1111Z", "XX3VVZ", "ZXZVVZ"});
  model_check(m, f);
  f.Edit3 = "3.0";
  f.Edit4 = "1";
  f.Edit5 = "1";
  average_transmittance_step(m, f);
  std::ofstream(path, std::ios::binary) << model_file_bytes(m, path);
  return path;
}

class PsiWindowIndoor : public UiTest {};

TEST_F(PsiWindowIndoor, BalconyFigureMarksTheIndoorSurface) {
  ASSERT_NO_FATAL_FAILURE(calculate_file(write_balcony(dir.file("balcony.qz1"))));
  const IndoorSurfacePoint indoor = findIndoorSurfacePoint(st());
  const MinSurfacePoint outside = findMinSurfaceTemperature(st());
  ASSERT_TRUE(indoor.found && outside.found);
  ASSERT_LT(outside.temperature, indoor.temperature - 1.0) << "the marker search went out onto the balcony";

  trigger(main_window().result_psi);
  ASSERT_NE(psi_window(), nullptr);
  PsiWindow& p = *psi_window();
  p.figure->resize(400, 340);

  const QFontMetrics fm(p.figure->font());
  const Box box{10, 10, p.figure->width() - 20, p.figure->height() - 20 - (fm.height() + 10)};
  const FigurePlacement pl = figurePlacement(st(), box);
  auto pixel = [&](double x, double y) {
    return QPoint(rounded(static_cast<float>(pl.x0 + pl.s * x)),
                  rounded(static_cast<float>(pl.y0 + pl.s * (pl.H - y))));
  };
  QPoint at;
  ASSERT_TRUE(p.figure->marker_position(at));
  EXPECT_EQ(at, pixel(indoor.x, indoor.y));
  EXPECT_NE(at, pixel(node_x(st(), outside.i), node_y(st(), outside.j)));

  const std::string label = p.model_point_label->text().toStdString();
  EXPECT_NE(label.find("θsi,min = " + format_pattern(indoor.temperature, "#0.00") + " ℃"), std::string::npos) << label;
}

}  // namespace
}  // namespace qz1::ui::test
