// The example models: each opens, passes the model check and comes out as the
// wall type it was drawn for; its general part has the U-value of its layers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/main_form_state.h"
#include "model/model_check.h"
#include "model/model_file.h"
#include "model/model_state.h"
#include "support/files.h"

namespace qz1 {
namespace {

struct ExampleCase {
  const char* name;
  const char* file;
  int wall_type;
  int through_sections;  // sections of type 3 or 4, columns and rows
};

class ExampleModel : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(ExampleModel, OpensChecksAndHasItsWallType) {
  const ExampleCase& c = GetParam();
  const std::string path = std::string(QZ1_EXAMPLES_DIR) + "/" + c.file;
  ModelState st;
  MainFormState form;
  open_model_file(st, form, path);
  model_check(st, form);
  EXPECT_EQ(st.checked.wall_type, c.wall_type);

  // Every example uses the same wall: mortar 20 mm, concrete 150 mm, extruded
  // polystyrene 25 mm, gypsum board 12.5 mm, between the surface resistances.
  auto lambda = [&](int k) { return st.input.mat_table[static_cast<size_t>(k)].value; };
  const float r_total = st.input.mat_table[31].value + 0.0125f / lambda(9) + 0.025f / lambda(13) + 0.15f / lambda(1) +
                        0.02f / lambda(3) + st.input.mat_table[33].value;
  int through = 0;
  for (int i = 0; i < st.input.nx; ++i) {
    const w_section& s = st.checked.sc_x[i];
    if (s.type != 3 && s.type != 4) continue;
    ++through;
    bool plain_section = !(c.wall_type == 1 && i == 6);  // the furring strip of the plain wall
    if (plain_section) {
      EXPECT_NEAR(s.u, 1.0f / r_total, 1e-4f) << "column " << i;
    }
  }
  for (int j = 0; j < st.input.ny; ++j) {
    const w_section& s = st.checked.sc_y[j];
    if (s.type != 3 && s.type != 4) continue;
    ++through;
    EXPECT_NEAR(s.u, 1.0f / r_total, 1e-4f) << "row " << j;
  }
  EXPECT_EQ(through, c.through_sections);

  // The representative section of the file is a through-section.
  bool found = false;
  for (int i = 0; i < st.input.nx; ++i)
    found = found || (st.checked.sc_x[i].number == st.input.rep_section && st.checked.sc_x[i].u > 0);
  EXPECT_TRUE(found) << "representative section " << st.input.rep_section;
  EXPECT_LE(static_cast<float>(st.input.model_type) * st.checked.model_len, st.input.pitch)
      << "the pitch holds the model";

  // The file is exactly what the writer produces for it.
  EXPECT_EQ(model_file_bytes(st, c.file), test::read_bytes(path));
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleModel,
                         ::testing::Values(ExampleCase{"plain_wall", "plain_wall.qz1", 1, 11},
                                           ExampleCase{"t_junction", "t_junction.qz1", 2, 12},
                                           ExampleCase{"corner", "corner.qz1", 3, 12}),
                         [](const ::testing::TestParamInfo<ExampleCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace qz1
