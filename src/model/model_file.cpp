#include "model/model_file.h"

#include <algorithm>

#include "model/errors.h"
#include "model/workflow.h"
#include "text/convert.h"
#include "text/format.h"
#include "text/sjis.h"
#include "text/text_file.h"

namespace qz1 {

namespace {

constexpr const char* kPitchLabel = "熱橋ピッチ　　＝";
constexpr const char* kSectionLabel = "代表断面　　　＝";
constexpr const char* kTypeLabel = "モデルのタイプ＝";

// Length of the UTF-8 sequence that starts with byte c, 0 for a byte that
// cannot start one.
size_t utf8_length(unsigned char c) {
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 0;
}

// The title path in Shift-JIS, character by character: what has no Shift-JIS
// form, and control characters (a line end would split the title line), is
// written as '?'.
std::string title_sjis(const std::string& title) {
  std::string out;
  size_t i = 0;
  while (i < title.size()) {
    unsigned char c = static_cast<unsigned char>(title[i]);
    size_t len = utf8_length(c);
    bool valid = len > 0 && i + len <= title.size();
    for (size_t k = 1; valid && k < len; ++k) valid = (static_cast<unsigned char>(title[i + k]) & 0xC0) == 0x80;
    if (!valid) {
      out.push_back('?');
      ++i;
      continue;
    }
    if (len == 1) {
      out.push_back(c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c));
    } else {
      try {
        out += utf8_to_sjis(std::string_view(title).substr(i, len));
      } catch (const EncodingError&) {
        out.push_back('?');
      }
    }
    i += len;
  }
  return out;
}

// A width or height as the file holds it: four decimals.
std::string dimension_field(float v) {
  return strprintf("%8.4f", static_cast<double>(v));
}

// The pitch as the file holds it, after its label: six decimals.
std::string pitch_field(float v) {
  return strprintf("%f", static_cast<double>(v));
}

// "%8.4f" per value, a line end after every 10th value and after the last one
// unless the count is a multiple of 10.
void append_values(std::string& out, const Array1D<float>& v, int count) {
  for (int i = 1; i <= count; ++i) {
    std::string t = dimension_field(v[i]);
    // A value that fills its field would run into the one before it.
    if ((i - 1) % 10 != 0 && t[0] != ' ') out.push_back(' ');
    out += t;
    if (i % 10 == 0) out.push_back('\n');
  }
  if (count % 10 != 0) out.push_back('\n');
}

// Reads the model file's tokens and numbers, with messages that name the file.
class Reader {
 public:
  Reader(std::string_view text, size_t pos, const std::string& source) : s_(text), pos_(pos), source_(source) {}

  [[noreturn]] void fail(const std::string& what) const {
    throw UserError("モデルファイル「" + source_ + "」を読み込めません：" + what + "。");
  }

  bool at_end() {
    while (pos_ < s_.size() && static_cast<unsigned char>(s_[pos_]) <= 0x20) ++pos_;
    return pos_ >= s_.size();
  }

  [[noreturn]] void fail_at(const std::string& what) {
    if (at_end()) fail("ファイルが途中で終わっています（" + what + "）");
    fail(what + "が正しくありません（「" + next_text() + "」）");
  }

  std::string token(const std::string& what) {
    std::string t;
    if (!scan_token(s_, pos_, t)) fail("ファイルが途中で終わっています（" + what + "）");
    return t;
  }

  int integer(const std::string& what) {
    int v = 0;
    if (!scan_int(s_, pos_, v)) fail_at(what);
    return v;
  }

  float number(const std::string& what) {
    float v = 0;
    if (!scan_float32(s_, pos_, v)) fail_at(what);
    return v;
  }

  // The byte after the material heading: the heading's line end. Blanks
  // before it are passed over.
  void line_end(const std::string& what) {
    while (pos_ < s_.size() && s_[pos_] != '\n' && static_cast<unsigned char>(s_[pos_]) <= 0x20) ++pos_;
    if (pos_ >= s_.size()) fail("ファイルが途中で終わっています（" + what + "）");
    if (s_[pos_] != '\n') fail(what + "の後に余分な文字があります");
    ++pos_;
  }

  size_t& pos() { return pos_; }
  std::string_view text() const { return s_; }

 private:
  // The next token for a message, as UTF-8 when it converts.
  std::string next_text() const {
    size_t b = pos_;
    size_t e = b;
    while (e < s_.size() && static_cast<unsigned char>(s_[e]) > 0x20 && e - b < 30) ++e;
    try {
      return sjis_to_utf8(s_.substr(b, e - b));
    } catch (const EncodingError&) {
      return "?";
    }
  }

  std::string_view s_;
  size_t pos_;
  const std::string& source_;
};

}  // namespace

ModelFileData parse_model_file(const std::string& bytes, const std::string& source) {
  const std::string text = from_crlf(bytes);
  // The first line (the title) is skipped whole.
  size_t first_end = text.find('\n');
  if (first_end == std::string::npos)
    throw UserError("モデルファイル「" + source + "」を読み込めません：1行目の後にデータがありません。");
  Reader r(text, first_end + 1, source);
  ModelFileData d;

  // "%s %d %s %d": the key words are not compared.
  r.token("要素数");
  d.n = r.integer("X方向要素数");
  r.token("要素数");
  d.m = r.integer("Y方向要素数");
  const int max_count = std::min(kMaxInnerCount, kModelFileMaxRow - 2);
  if (d.n < 1 || d.m < 1 || d.n > max_count || d.m > max_count)
    r.fail("要素数 nx= " + std::to_string(d.n) + " ny= " + std::to_string(d.m) + " が範囲外です。要素数は1～" +
           std::to_string(max_count) + "です");

  r.token("X方向寸法の見出し");
  d.widths.resize(static_cast<size_t>(d.n));
  for (int i = 0; i < d.n; ++i)
    d.widths[static_cast<size_t>(i)] = r.number("X方向寸法の" + std::to_string(i + 1) + "番目の値");
  r.token("Y方向寸法の見出し");
  d.heights.resize(static_cast<size_t>(d.m));
  for (int i = 0; i < d.m; ++i)
    d.heights[static_cast<size_t>(i)] = r.number("Y方向寸法の" + std::to_string(i + 1) + "番目の値");

  r.token("モデルの見出し");
  d.rows.resize(static_cast<size_t>(d.m + 2));
  for (int j = 0; j < d.m + 2; ++j) {
    std::string row = r.token("モデルの" + std::to_string(j + 1) + "行目");
    if (static_cast<int>(row.size()) < d.n + 2)
      r.fail("モデルの" + std::to_string(j + 1) + "行目の記号が" + std::to_string(row.size()) + "文字しかありません（" +
             std::to_string(d.n + 2) + "文字必要です）");
    row.resize(static_cast<size_t>(d.n + 2));
    d.rows[static_cast<size_t>(j)] = std::move(row);
  }

  r.token("区切り線");
  r.token("熱橋ピッチ");
  d.pitch = r.number("熱橋ピッチの値");
  r.token("代表断面");
  d.rep_section = r.integer("代表断面の値");
  r.token("モデルのタイプ");
  d.model_type = r.integer("モデルのタイプの値");

  r.token("物性値の見出し");
  r.line_end("物性値の見出し");
  d.materials = parse_material_records(r.text(), r.pos(), "モデルファイル「" + source + "」");
  return d;
}

std::string model_file_bytes(const ModelState& st, const std::string& title) {
  if (!st.model_alloc) throw UserError("保存するモデルがありません。");
  // The material block first: a value text that does not convert or a name
  // that the format cannot hold stops the save before anything is produced.
  const std::string block = material_block_sjis(st);
  const int n = st.input.nx - 2;
  const int m = st.input.ny - 2;

  std::string head;  // UTF-8
  head += strprintf("nx= %d ny= %d\n", n, m);
  head += "----------<xl>----------\n";
  append_values(head, st.input.xl, n);
  head += "----------<yl>----------\n";
  append_values(head, st.input.ryl, m);
  head += "----------<model>---------\n";

  std::string grid;  // one symbol byte a cell
  for (int j = 0; j < st.input.ny; ++j) {
    for (int i = 0; i < st.input.nx; ++i) {
      int k = st.input.rmodel[i][j];
      grid.push_back(k >= 0 && k < kSymbolCount ? st.input.mat_symbol[static_cast<size_t>(k)] : '0');
    }
    grid.push_back('\n');
  }

  std::string tail;  // UTF-8
  tail += "-------------------------\n";
  tail += std::string(kPitchLabel) + " " + pitch_field(st.input.pitch) + "\n";
  tail += strprintf("%s %d\n", kSectionLabel, st.input.rep_section);
  tail += strprintf("%s %d\n", kTypeLabel, st.input.model_type);
  tail += "----------<物性値>----------\n";

  std::string out = "---------<" + title_sjis(title) + ">-----------\n";
  out += utf8_to_sjis(head);
  out += grid;
  out += utf8_to_sjis(tail);
  out += block;
  return to_crlf(out);
}

std::vector<std::string> model_values_lost_as_zero(const ModelState& st) {
  std::vector<std::string> lost;
  if (st.model_alloc) {
    for (int i = 1; i <= st.input.nx - 2; ++i)
      note_value_lost_as_zero(lost, "X方向寸法の" + std::to_string(i) + "番目の値", st.input.xl[i],
                              dimension_field(st.input.xl[i]));
    for (int i = 1; i <= st.input.ny - 2; ++i)
      note_value_lost_as_zero(lost, "Y方向寸法の" + std::to_string(i) + "番目の値", st.input.ryl[i],
                              dimension_field(st.input.ryl[i]));
  }
  note_value_lost_as_zero(lost, "熱橋ピッチ", st.input.pitch, pitch_field(st.input.pitch));
  std::vector<std::string> materials = material_values_lost_as_zero(st);
  lost.insert(lost.end(), materials.begin(), materials.end());
  return lost;
}

std::vector<std::string> save_model_file(ModelState& st, const std::string& path) {
  std::string bytes = model_file_bytes(st, path);
  std::vector<std::string> lost = model_values_lost_as_zero(st);
  write_file_atomic(path, bytes);
  st.model_file_name = path;
  return lost;
}

void apply_model_file(ModelState& st, MainFormState& form, const ModelFileData& d, const std::string& path) {
  st.model_file_name = path;
  form.Edit1 = std::to_string(d.n);
  form.Edit2 = std::to_string(d.m);
  grid_construction(st, form, d.n, d.m);  // nx = N + 2, ny = M + 2 from here on

  for (int i = 1; i <= d.n; ++i) {
    float w = d.widths[static_cast<size_t>(i - 1)];
    st.input.xl[i] = w;
    form.StringGrid1.cell((i - 1) % 10 + 1, (i - 1) / 10 + 1) = format_pattern(w, "###0.0###");
  }
  for (int i = 1; i <= d.m; ++i) {
    float h = d.heights[static_cast<size_t>(i - 1)];
    st.input.ryl[i] = h;
    form.StringGrid2.cell((i - 1) % 10 + 1, (i - 1) / 10 + 1) = format_pattern(h, "###0.0###");
  }

  // Symbols are matched against mat_symbol as it stands before this file's
  // material block is applied; the last matching row wins, and a character
  // that matches none leaves the cell empty and rmodel 0.
  for (int j = 0; j < st.input.ny; ++j) {
    const std::string& row = d.rows[static_cast<size_t>(j)];
    for (int i = 0; i < st.input.nx; ++i) {
      char c = row[static_cast<size_t>(i)];
      for (int k = 0; k < kSymbolCount; ++k) {
        if (st.input.mat_symbol[static_cast<size_t>(k)] == c) {
          st.input.rmodel[i][j] = static_cast<int8_t>(k);
          form.StringGrid3.cell(i + 1, j + 1) = std::string(1, c);
        }
      }
    }
  }

  st.input.pitch = d.pitch;
  // The field shows every decimal the file keeps (six): a pitch of 0.455 m
  // shown as "0.46" would be calculated as 0.46 m.
  form.Edit3 = format_pattern(d.pitch, "###0.0#####");
  st.input.rep_section = d.rep_section;
  form.Edit4 = std::to_string(d.rep_section);
  st.input.model_type = d.model_type;
  form.Edit5 = std::to_string(d.model_type);

  apply_material_records(st, d.materials);

  // The main window after opening: the model is to be checked next.
  form.BitBtn1_visible = false;
  form.BitBtn2_visible = true;
  form.BitBtn3_visible = false;
  form.BitBtn5_visible = false;
  form.SB_save_enabled = true;
  form.SB_disp_enabled = true;
  form.counts_read_only = true;
  form.grids_editable = true;
  form.grid_hints_shown = false;
  // The new model is not checked yet, and the results of an earlier
  // calculation belong to the model that was released: the indicator steps
  // and the results commands wait for the model check and a new calculation.
  form.SB_cal_AU_enabled = false;
  form.SB_cal_tbc_enabled = false;
  form.result_disp_enabled = false;
  form.result_save_enabled = false;
}

void open_model_file(ModelState& st, MainFormState& form, const std::string& path) {
  std::string bytes;
  try {
    bytes = read_file_bytes(path);
  } catch (const FileError& e) {
    throw UserError("モデルファイル「" + path + "」を開けません" + (e.reason.empty() ? "" : "（" + e.reason + "）") +
                    "。");
  }
  ModelFileData d = parse_model_file(bytes, path);
  apply_model_file(st, form, d, path);
}

}  // namespace qz1
