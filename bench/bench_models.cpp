#include "bench_models.h"

#include <stdexcept>
#include <string>

#include "indicators/average_transmittance.h"
#include "model/main_form_state.h"
#include "model/model_check.h"
#include "model/workflow.h"
#include "text/format.h"

namespace qz1::bench {

namespace {

constexpr double kCell = 0.002;  // model cell size [m]
constexpr int kStudSpacing = 50;

// Conductivities of the solids, resistances of the air layers and surfaces.
float material_value(int k) {
  if (k == 1) return 1.6f;   // concrete
  if (k == 2) return 0.04f;  // insulation
  if (k == 3) return 0.17f;  // board
  if (k == 4) return 50.0f;  // steel
  if (k == kSymR || k == kSymT) return 0.09f;
  if (k == kSymS || k == kSymU) return 0.18f;
  if (k == kSymV || k == kSymW) return 0.11f;
  if (k == kSymX || k == kSymY) return 0.04f;
  if (k == 0 || k == kSymZ) return 0.0f;  // Z: adiabatic cut edge
  return 1.0f;
}

void set_materials(ModelState& st) {
  for (int k = 0; k < kSymbolCount; ++k) {
    MaterialRowText& r = st.mat_rows[static_cast<size_t>(k)];
    r.symbol = std::string(1, standard_symbol(k));
    r.name = "material_" + r.symbol;
    r.value = format_pattern(material_value(k), "###0.0#####");
  }
}

// Symbol of inner cell (column i, bottom-up row j), both counted from 0.
char cell_symbol(int inner, int i, int j) {
  const int concrete_top = inner * 4 / 10;
  const int insulation_top = inner * 7 / 10;
  if (j < concrete_top) return '1';
  if (j < insulation_top) return (i % kStudSpacing == kStudSpacing / 2) ? '4' : '2';
  return '3';
}

}  // namespace

std::unique_ptr<ModelState> make_wall_model(int inner) {
  if (inner < 1 || inner > kMaxInnerCount) throw std::invalid_argument("inner count out of range");
  auto st = std::make_unique<ModelState>();
  MainFormState form;
  set_materials(*st);
  form.Edit1 = std::to_string(inner);
  form.Edit2 = std::to_string(inner);
  grid_construction(*st, form, inner, inner);
  const std::string size = strprintf("%g", kCell);
  for (int i = 0; i < inner; ++i) {
    form.StringGrid1.cell(i % 10 + 1, i / 10 + 1) = size;
    form.StringGrid2.cell(i % 10 + 1, i / 10 + 1) = size;
  }
  // Grid rows are top-down: grid row g is bottom-up row inner + 1 - g.
  const int total = inner + 2;
  for (int g = 0; g < total; ++g) {
    for (int c = 0; c < total; ++c) {
      char s;
      if (c == 0 || c == total - 1)
        s = 'Z';
      else if (g == 0)
        s = 'X';
      else if (g == total - 1)
        s = 'V';
      else
        s = cell_symbol(inner, c - 1, inner - g);
      form.StringGrid3.cell(c + 1, g + 1) = std::string(1, s);
    }
  }
  model_check(*st, form);
  form.Edit3 = strprintf("%g", inner * kCell + 0.01);  // a little longer than the model
  form.Edit4 = "1";
  form.Edit5 = "1";
  average_transmittance_step(*st, form);
  return st;
}

BenchSystem assemble_bench_system(ModelState& st) {
  MeshPlan plan = plan_mesh(st, {});
  if (plan.overflow()) throw std::runtime_error("the generated model cannot be subdivided");
  install_mesh(st, plan);
  st.bnd_value[0] = 1.0f;
  st.bnd_value[1] = 1.0f;
  st.bnd_value[2] = 0.0f;
  st.bnd_value[3] = 0.0f;
  Array2D<float> rm;
  alloc_float_2D(st.cnx, st.cny, rm, "rm");
  fill_calculation_cells(st, rm);
  Array2D<int32_t> mf;
  NodeSystem sys;
  alloc_int_2D(st.cnx, st.cny, mf, "mf");
  alloc_float_2D(st.cnx, st.cny, sys.ft, "ft");
  alloc_int_2D(st.cnx, st.cny, st.ml, "ml");
  number_nodes(st, mf);
  const int n = st.nnode;
  alloc_node_system(n, sys);
  assemble_system(st, rm, mf, sys);

  BenchSystem out;
  out.n = n;
  out.nzu = std::move(sys.nzu);
  out.iu = std::move(sys.iu);
  out.au = std::move(sys.au);
  out.ad = std::move(sys.ad);
  out.b = std::move(sys.b);
  return out;
}

}  // namespace qz1::bench
