#include "model/results_stamp.h"

#include <cstring>
#include <exception>
#include <type_traits>

#include "model/main_form_state.h"
#include "model/model_state.h"
#include "text/convert.h"

namespace qz1 {

namespace {

// The exact bytes of the values fed to it, kept whole: two parts are equal
// only when every value is.
class Fingerprint {
 public:
  void bytes(const void* p, size_t n) { b_.append(static_cast<const char*>(p), n); }
  template <class T>
  void value(T v) {
    static_assert(std::is_arithmetic_v<T>);
    unsigned char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    bytes(b, sizeof(T));
  }
  // The length first, so that "ab" + "c" and "a" + "bc" differ.
  void text(const std::string& s) {
    value<uint64_t>(s.size());
    bytes(s.data(), s.size());
  }
  template <class T>
  void array(const Array1D<T>& a) {
    value<int32_t>(a.size());
    if (a.size() > 0) bytes(a.data(), sizeof(T) * static_cast<size_t>(a.size()));
  }
  template <class T>
  void array(const Array2D<T>& a) {
    value<int32_t>(a.cols());
    value<int32_t>(a.rows());
    const size_t n = static_cast<size_t>(a.cols()) * static_cast<size_t>(a.rows());
    if (n > 0) bytes(a.data(), sizeof(T) * n);
  }
  void grid(const TextGrid& g) {
    value<int32_t>(g.col_count());
    value<int32_t>(g.row_count());
    for (int r = 0; r < g.row_count(); ++r)
      for (int c = 0; c < g.col_count(); ++c) text(g.cell(c, r));
  }
  std::string result() { return std::move(b_); }

 private:
  std::string b_;
};

// A field text without the blanks around it, which change no value.
std::string trimmed(const std::string& s) {
  const char* blanks = " \t\r\n";
  const size_t a = s.find_first_not_of(blanks);
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(blanks);
  return s.substr(a, b - a + 1);
}

std::string model_part(const ModelState& st, const MainFormState& form) {
  Fingerprint f;
  // The model as typed: the three grids.
  f.grid(form.StringGrid1);
  f.grid(form.StringGrid2);
  f.grid(form.StringGrid3);
  // The model as checked (or painted from a drawing): counts, widths,
  // heights and symbols, bottom-up.
  f.value<uint8_t>(st.model_alloc ? 1 : 0);
  f.value<int32_t>(st.input.nx);
  f.value<int32_t>(st.input.ny);
  f.array(st.input.xl);
  f.array(st.input.yl);
  f.array(st.input.model);
  return f.result();
}

std::string materials_part(const ModelState& st) {
  // The values the last check or calculation used, and the value texts that
  // the next one will use. Names and colours change no result.
  Fingerprint f;
  for (const mat_data& m : st.input.mat_table) f.value(m.value);
  for (const MaterialRowText& r : st.mat_rows) f.text(trimmed(r.value));
  return f.result();
}

// A number as a condition: tagged 1, then its bits.
template <class T>
void condition_value(Fingerprint& f, T v) {
  f.value<uint8_t>(1);
  f.value(v);
}

// A field as a condition: its number as the average-transmittance step reads
// it, or, when it is none, tagged 0 with its text, which no value equals.
template <class T, class Convert>
void condition_field(Fingerprint& f, const std::string& text, Convert convert) {
  try {
    condition_value<T>(f, convert(text));
  } catch (const std::exception&) {
    f.value<uint8_t>(0);
    f.text(text);
  }
}

std::string used_conditions_part(const ModelState& st) {
  Fingerprint f;
  condition_value(f, st.input.pitch);
  condition_value<int32_t>(f, st.input.rep_section);
  condition_value<int32_t>(f, st.input.model_type);
  return f.result();
}

std::string field_conditions_part(const MainFormState& form) {
  Fingerprint f;
  auto real = [](const std::string& t) { return str_to_float32(t); };
  auto whole = [](const std::string& t) { return static_cast<int32_t>(str_to_int(t)); };
  condition_field<float>(f, form.Edit3, real);
  condition_field<int32_t>(f, form.Edit4, whole);
  condition_field<int32_t>(f, form.Edit5, whole);
  return f.result();
}

std::string temperatures_part(const ModelState& st) {
  Fingerprint f;
  f.value(st.input.t_in);
  f.value(st.input.t_in2);
  f.value(st.input.t_out);
  f.value(st.input.t_out2);
  return f.result();
}

std::string mesh_part(const ModelState& st, const RefinementMode& mode) {
  Fingerprint f;
  f.value<uint8_t>(mode.automatic ? 1 : 0);
  // The automatic mode leaves st.refine at the factor its study ended with;
  // the study itself always starts from 1, so only its tolerance counts.
  if (mode.automatic)
    f.value(mode.tolerance);
  else
    f.value<int32_t>(st.refine);
  f.value<int32_t>(static_cast<int32_t>(st.solver));
  return f.result();
}

}  // namespace

namespace {

ResultsStamp stamp_without_conditions(const ModelState& st, const MainFormState& form, const RefinementMode& mode) {
  ResultsStamp s;
  s.recorded = true;
  s.model = model_part(st, form);
  s.materials = materials_part(st);
  s.temperatures = temperatures_part(st);
  s.mesh = mesh_part(st, mode);
  return s;
}

}  // namespace

ResultsStamp stamp_of_results(const ModelState& st, const MainFormState& form, const RefinementMode& mode) {
  ResultsStamp s = stamp_without_conditions(st, form, mode);
  s.conditions = used_conditions_part(st);
  return s;
}

ResultsStamp stamp_of_inputs(const ModelState& st, const MainFormState& form, const RefinementMode& mode) {
  ResultsStamp s = stamp_without_conditions(st, form, mode);
  s.conditions = field_conditions_part(form);
  return s;
}

ResultsChanges results_changes(const ResultsStamp& then, const ResultsStamp& now) {
  ResultsChanges c;
  if (!then.recorded) return c;
  c.model = then.model != now.model;
  c.materials = then.materials != now.materials;
  c.conditions = then.conditions != now.conditions;
  c.temperatures = then.temperatures != now.temperatures;
  c.mesh = then.mesh != now.mesh;
  return c;
}

ResultsChanges results_changes(const ModelState& st, const MainFormState& form, const RefinementMode& mode) {
  if (!st.results_stamp.recorded) return {};
  return results_changes(st.results_stamp, stamp_of_inputs(st, form, mode));
}

std::string results_changes_words(const ResultsChanges& changes) {
  std::string out;
  auto add = [&out](bool changed, const char* words) {
    if (!changed) return;
    if (!out.empty()) out += "、";
    out += words;
  };
  add(changes.model, "モデル");
  add(changes.materials, "物性値");
  add(changes.conditions, "熱橋ピッチ・代表断面・モデルのタイプ");
  add(changes.temperatures, "温度条件");
  add(changes.mesh, "細分割・解法");
  return out;
}

std::string model_display_name(const ModelState& st) {
  return st.model_file_name.empty() ? std::string(kUnsavedModelName) : st.model_file_name;
}

}  // namespace qz1
