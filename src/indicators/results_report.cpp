#include "indicators/results_report.h"

#include <array>
#include <cstdlib>
#include <string>

#include "model/errors.h"
#include "text/convert.h"
#include "text/format.h"
#include "text/sjis.h"
#include "text/text_file.h"

namespace qz1 {

namespace {

constexpr const char* kNoResultsMessage = "保存する計算結果がありません。熱橋係数の計算を行ってください。";

// The report is composed in Shift-JIS with LF line ends; printf field widths
// therefore count Shift-JIS bytes, as they do in the file.
std::string sj(const char* utf8) {
  return utf8_to_sjis(utf8);
}

// Symbol character of a stored index (boundary cells carry it negated).
char symbol_char(const ModelState& st, int index) {
  int a = std::abs(index);
  return a < kSymbolCount ? st.input.mat_symbol[static_cast<size_t>(a)] : '?';
}

// Ten values per line: a line break after every 10th value and after the last
// one unless the count is a multiple of 10.
void append_lengths(std::string& out, const Array1D<float>& v, int count) {
  for (int k = 1; k <= count; ++k) {
    out += strprintf("%10.7f", static_cast<double>(v[k - 1]));
    if (k % 10 == 0) out += "\n";
  }
  if (count % 10 != 0) out += "\n";
}

void require_results(const ModelState& st) {
  bool ok = st.model_alloc && st.calc_alloc && st.input.nx > 0 && st.input.ny > 0 &&
            st.input.model.cols() >= st.input.nx && st.input.model.rows() >= st.input.ny && st.mesh.cnx > 0 &&
            st.mesh.cny > 0 && st.mesh.xxl.size() >= st.mesh.cnx && st.mesh.yyl.size() >= st.mesh.cny &&
            st.mesh.cmodel.cols() >= st.mesh.cnx && st.mesh.cmodel.rows() >= st.mesh.cny &&
            st.mesh.ml.cols() >= st.mesh.cnx && st.mesh.ml.rows() >= st.mesh.cny;
  if (!ok) throw UserError(kNoResultsMessage);
}

struct MaterialLine {
  int index;
  std::string name;  // Shift-JIS
  double value;
};

// The solids and air layers that occur in the model, with their names and
// values from the material rows, converted before anything is written.
std::vector<MaterialLine> used_materials(const ModelState& st) {
  std::array<bool, kSymbolCount> used{};
  for (int j = st.input.ny - 1; j >= 0; --j)
    for (int i = 0; i < st.input.nx; ++i) {
      int c = st.input.model[i][j];
      if (c >= 1 && c <= kSymU) used[static_cast<size_t>(c)] = true;
    }
  std::vector<MaterialLine> lines;
  for (int c = 1; c <= kSymU; ++c) {
    if (!used[static_cast<size_t>(c)]) continue;
    const MaterialRowText& row = st.mat_rows[static_cast<size_t>(c)];
    double value = str_to_float(row.value);
    std::string name;
    try {
      name = utf8_to_sjis(row.name);
    } catch (const EncodingError&) {
      throw UserError("材料名「" + row.name + "」にシフトJISで保存できない文字があります。材料名を修正してください。");
    }
    lines.push_back({c, name, value});
  }
  return lines;
}

}  // namespace

std::string results_report_bytes(const ModelState& st) {
  require_results(st);
  const std::vector<MaterialLine> materials = used_materials(st);

  std::string out;
  // 1-3: the model pattern, top row first.
  out += sj("モデルパターン\n");
  out += strprintf(sj("格子分割　X=%5d　Y=%5d \n").c_str(), st.input.nx, st.input.ny);
  for (int j = st.input.ny - 1; j >= 0; --j) {
    for (int i = 0; i < st.input.nx; ++i) out += symbol_char(st, st.input.model[i][j]);
    out += "\n";
  }
  // 4-8: the mesh.
  out += strprintf(sj("計算モデル格子分割　X=%5d　Y=%5d \n").c_str(), st.mesh.cnx, st.mesh.cny);
  out += sj("格子寸法（X方向）\n");
  append_lengths(out, st.mesh.xxl, st.mesh.cnx);
  out += sj("格子寸法（Y方向）\n");
  append_lengths(out, st.mesh.yyl, st.mesh.cny);
  // 9-11: the mesh pattern, top row first.
  out += sj("計算モデル \n");
  for (int r = st.mesh.cny - 1; r >= 0; --r) {
    for (int s = 0; s < st.mesh.cnx; ++s) out += symbol_char(st, st.mesh.cmodel[s][r]);
    out += "\n";
  }
  out += "\n";
  // 12-15: the materials used.
  out += sj("物性値 \n");
  out += strprintf(sj("%s  %23s　　　     %10s\n").c_str(), sj("記号").c_str(), sj("材料名").c_str(),
                   sj("熱伝導率[W/(m･K)]").c_str());
  for (const MaterialLine& m : materials)
    out += strprintf("%c%30s%10.5f\n", st.input.mat_symbol[static_cast<size_t>(m.index)], m.name.c_str(), m.value);
  out += "\n";
  // 16-19: the heat balance.
  out += sj("熱流の計算結果\n");
  out += strprintf("%20s%10s%20s%20s\n", sj("表面境界条件").c_str(), sj("空気温度").c_str(), "gain", "loss [W]");
  const char* labels[4] = {
      "室内側熱伝達抵抗１ =", "室内側熱伝達抵抗２ =", "外気側熱伝達抵抗１ =", "外気側熱伝達抵抗２ ="};
  const float air[4] = {st.input.t_in, st.input.t_in2, st.input.t_out, st.input.t_out2};
  for (int c = 0; c < 4; ++c)
    out +=
        strprintf("%20s%10.1f%20.3f%20.3f\n", sj(labels[c]).c_str(), static_cast<double>(air[c]),
                  static_cast<double>(st.indicators.balance[c][0]), static_cast<double>(st.indicators.balance[c][1]));
  out += strprintf("%20s          %20.3f%20.3f\n", sj("　　　　合　計　 =").c_str(),
                   static_cast<double>(st.indicators.balance[4][0]), static_cast<double>(st.indicators.balance[4][1]));
  // 20-22: node temperatures, top row first.
  out += sj("\n部材温度[℃]\n");
  for (int r = st.mesh.cny - 2; r >= 0; --r) {
    for (int s = 0; s <= st.mesh.cnx - 2; ++s) {
      int n = st.mesh.ml[s][r];
      if (n < 0 || n >= st.solution.tem.size() || st.solution.tem[n] == ModelInput::t_none)
        out += "   . ";
      else
        out += strprintf("%5.1f", static_cast<double>(st.solution.tem[n]));
    }
    out += "\n";
  }
  out += "\n";
  return to_crlf(out);
}

void save_results_report(const ModelState& st, const std::string& path) {
  write_file_atomic(path, results_report_bytes(st));
}

}  // namespace qz1
