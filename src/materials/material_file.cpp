#include "materials/material_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "materials/material_table.h"
#include "model/errors.h"
#include "text/convert.h"
#include "text/format.h"
#include "text/sjis.h"
#include "text/text_file.h"

namespace qz1 {

namespace {

// Blanks inside a line: every byte up to 0x20 except the line end.
bool is_line_blank(char c) {
  return c != '\n' && static_cast<unsigned char>(c) <= 0x20;
}

bool is_token_byte(char c) {
  return static_cast<unsigned char>(c) > 0x20;
}

void skip_line_blanks(std::string_view s, size_t& pos) {
  while (pos < s.size() && is_line_blank(s[pos])) ++pos;
}

// A piece of file text for a message: UTF-8 when it converts, else left out.
std::string quoted(std::string_view sjis) {
  if (sjis.size() > 40) sjis = sjis.substr(0, 40);
  try {
    return "「" + sjis_to_utf8(sjis) + "」";
  } catch (const EncodingError&) {
    return "";
  }
}

constexpr const char* kCutInsideLineReason = "値の後に行末がなく、ファイルが行の途中で切れています";

[[noreturn]] void record_error(const std::string& source, int k, const std::string& reason) {
  throw UserError(source + "：物性値データの" + std::to_string(k + 1) + "行目を読み込めません（" + reason + "）。");
}

std::string executable_folder() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  return exe.parent_path().string();
}

}  // namespace

bool scan_float32(std::string_view s, size_t& pos, float& out) {
  size_t p = pos;
  double ignored = 0;
  if (!scan_number(s, p, ignored)) return false;
  // scan_number has passed over the blanks before the number.
  size_t b = pos;
  while (b < p && static_cast<unsigned char>(s[b]) <= 0x20) ++b;
  const char* first = s.data() + b;
  const char* last = s.data() + p;
  bool neg = false;
  if (first < last && (*first == '+' || *first == '-')) neg = *first++ == '-';
  float v = 0;
  auto r = std::from_chars(first, last, v, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != last) return false;
  out = neg ? -v : v;
  pos = p;
  return true;
}

namespace {

constexpr const char* kEndedEarlyReason = "データが途中で終わっています。36行が必要です";

// The end of the token that starts at p.
size_t token_end(std::string_view text, size_t p) {
  while (p < text.size() && is_token_byte(text[p])) ++p;
  return p;
}

// "%c": the symbol of record k, the first byte of its line.
char read_record_symbol(std::string_view text, size_t& p, const std::string& source, int k) {
  if (p >= text.size()) record_error(source, k, kEndedEarlyReason);
  char sym = text[p];
  if (sym == '\n') record_error(source, k, "空行があります");
  if (static_cast<unsigned char>(sym) <= 0x20 || static_cast<unsigned char>(sym) >= 0x7F)
    record_error(source, k, "行頭に記号がありません");
  // Every part of the program takes row k for the material of symbol k, so
  // a symbol out of its place would make a cell of that symbol find no row.
  if (sym != standard_symbol(k))
    record_error(source, k,
                 "記号が「" + std::string(1, sym) + "」になっています。この行の記号は「" +
                     std::string(1, standard_symbol(k)) + "」です。記号は0～9，A～Zの順に並べてください");
  ++p;
  return sym;
}

// "%s": the name token, which must stand on the same line; its Shift-JIS
// bytes, converted into `name_utf8`.
std::string_view read_record_name(std::string_view text, size_t& p, const std::string& source, int k,
                                  std::string& name_utf8) {
  skip_line_blanks(text, p);
  if (p >= text.size()) record_error(source, k, kEndedEarlyReason);
  if (text[p] == '\n') record_error(source, k, "材料名がありません");
  size_t b = p;
  p = token_end(text, p);
  std::string_view name = text.substr(b, p - b);
  if (name.size() > kMaterialNameMaxBytes)
    record_error(source, k, "材料名が" + std::to_string(kMaterialNameMaxBytes) + "バイトを超えています");
  try {
    name_utf8 = sjis_to_utf8(name);
  } catch (const EncodingError&) {
    record_error(source, k, "材料名の文字コードがShift-JISとして正しくありません");
  }
  return name;
}

// "%f": the value, on the same line, and one the material can have.
float read_record_value(std::string_view text, size_t& p, const std::string& source, int k, std::string_view name,
                        const std::string& name_utf8) {
  skip_line_blanks(text, p);
  if (p >= text.size()) record_error(source, k, kEndedEarlyReason);
  if (text[p] == '\n') record_error(source, k, "材料名" + quoted(name) + "の後に値がありません");
  float v = 0;
  const size_t value_start = p;
  if (!scan_float32(text, p, v))
    record_error(source, k, "値" + quoted(text.substr(p, token_end(text, p) - p)) + "が数値ではないか、範囲外です");
  const std::string problem = material_value_problem(k, name_utf8, v, text.substr(value_start, p - value_start));
  if (!problem.empty()) record_error(source, k, problem);
  return v;
}

// "%c": the line end. Blanks before it are passed over, so that a trailing
// blank does not shift the records that follow. Every writer ends a record
// with its line end, so a file that stops after the number was cut off,
// perhaps inside the number: 0.12345 cut to 0.1 would still read, as another
// value.
void read_record_end(std::string_view text, size_t& p, const std::string& source, int k) {
  skip_line_blanks(text, p);
  if (p >= text.size()) record_error(source, k, kCutInsideLineReason);
  if (text[p] != '\n')
    record_error(source, k, "値の後に余分な文字" + quoted(text.substr(p, token_end(text, p) - p)) + "があります");
  ++p;
}

}  // namespace

MaterialRecords parse_material_records(std::string_view text, size_t& pos, const std::string& source) {
  MaterialRecords rec;
  size_t p = pos;
  for (int k = 0; k < kSymbolCount; ++k) {
    const size_t kk = static_cast<size_t>(k);
    const char sym = read_record_symbol(text, p, source, k);
    const std::string_view name = read_record_name(text, p, source, k, rec.names[kk]);
    const float v = read_record_value(text, p, source, k, name, rec.names[kk]);
    read_record_end(text, p, source, k);
    rec.symbols[kk] = sym;
    rec.values[kk] = v;
  }
  pos = p;
  return rec;
}

std::string material_value_field(float value) {
  return strprintf("%10.5f", static_cast<double>(value));
}

std::string material_record_line(char symbol, std::string_view name_sjis, float value) {
  std::string v = material_value_field(value);
  std::string line(1, symbol);
  if (name_sjis.size() < 29) line.append(29 - name_sjis.size(), ' ');
  line += name_sjis;
  // A value that fills its field would run into the name and make both one
  // token for every reader.
  if (v.empty() || v[0] != ' ') line += ' ';
  line += v;
  line += '\n';
  return line;
}

void apply_material_records(ModelState& st, const MaterialRecords& rec) {
  for (size_t i = 0; i < static_cast<size_t>(kSymbolCount); ++i) {
    st.input.mat_symbol[i] = rec.symbols[i];
    st.input.mat_table[i].value = rec.values[i];
    MaterialRowText& row = st.mat_rows[i];
    row.symbol = std::string(1, rec.symbols[i]);
    row.name = rec.names[i];
    row.value = material_value_text(rec.values[i]);
  }
}

void read_material_file(ModelState& st, const std::string& path) {
  const std::string source = "物性値ファイル「" + path + "」";
  std::string bytes;
  try {
    bytes = read_file_bytes(path);
  } catch (const FileError& e) {
    throw UserError(source + "を開けません" + (e.reason.empty() ? "" : "（" + e.reason + "）") + "。");
  }
  std::string text = from_crlf(bytes);
  size_t pos = 0;
  MaterialRecords rec = parse_material_records(text, pos, source);
  apply_material_records(st, rec);
}

std::string installed_material_file(const std::string& exe_folder) {
#ifdef QZ1_BINDIR_TO_DATADIR
  if (exe_folder.empty()) return "";
  // /proc/self/exe names the program's real folder (no symbolic links), so
  // "bin/.." can be taken away lexically; a message about the file then
  // names the plain path.
  const std::filesystem::path p = std::filesystem::path(exe_folder) / QZ1_BINDIR_TO_DATADIR / "qz1" / "material.mdf";
  return p.lexically_normal().string();
#else
  (void)exe_folder;
  return "";
#endif
}

std::vector<std::string> default_material_candidates() {
  std::vector<std::string> c;
  c.push_back("material.mdf");
  std::string exe = executable_folder();
  if (!exe.empty()) c.push_back(exe + "/material.mdf");
  // The data folder of the installation the program runs from, wherever it
  // was installed to; the configured one below is where it was meant to go.
  const std::string installed = installed_material_file(exe);
  if (!installed.empty()) c.push_back(installed);
#ifdef QZ1_DATA_DIR
  c.push_back(std::string(QZ1_DATA_DIR) + "/material.mdf");
#endif
#ifdef QZ1_SOURCE_DATA_DIR
  c.push_back(std::string(QZ1_SOURCE_DATA_DIR) + "/material.mdf");
#endif
  return c;
}

std::string find_default_material_file(const std::vector<std::string>& candidates) {
  for (const std::string& c : candidates) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(c, ec)) return c;
  }
  return "";
}

std::string find_default_material_file() {
  return find_default_material_file(default_material_candidates());
}

int default_data_set(ModelState& st) {
  return default_data_set(st, default_material_candidates());
}

int default_data_set(ModelState& st, const std::vector<std::string>& candidates) {
  std::string path = find_default_material_file(candidates);
  if (path.empty()) {
    st.cb.show(kDefaultMaterialMessage);
    return -1;
  }
  try {
    read_material_file(st, path);
  } catch (const UserError&) {
    st.cb.show(kDefaultMaterialMessage);
    return -1;
  }
  return 0;
}

std::string material_name_problem(const std::string& name) {
  if (name.empty()) return "材料名が空です。材料名を入力してください。";
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F)
      return "材料名「" + name + "」に空白または制御文字が含まれています。材料名は空白を含まない一語にしてください。";
  }
  std::string sjis;
  try {
    sjis = utf8_to_sjis(name);
  } catch (const EncodingError&) {
    return "材料名「" + name + "」にShift-JISで表せない文字が含まれています。";
  }
  if (sjis.size() > kMaterialNameMaxBytes)
    return "材料名「" + name + "」が長すぎます。Shift-JISで" + std::to_string(kMaterialNameMaxBytes) +
           "バイト（全角49文字）までにしてください。";
  return "";
}

std::string material_block_sjis(const ModelState& st) {
  std::array<float, kSymbolCount> values = parse_material_values(st);
  std::array<std::string, kSymbolCount> names;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = st.mat_rows[i].name;
    std::string problem = material_name_problem(name);
    if (!problem.empty()) throw UserError("記号" + std::string(1, st.input.mat_symbol[i]) + "：" + problem);
    names[i] = utf8_to_sjis(name);
  }
  std::string block;
  for (size_t i = 0; i < names.size(); ++i) block += material_record_line(st.input.mat_symbol[i], names[i], values[i]);
  return block;
}

void note_value_lost_as_zero(std::vector<std::string>& out, const std::string& what, float value,
                             std::string_view written) {
  if (value == 0 || !std::isfinite(value)) return;
  // What a reader makes of the text: the same scan as the file readers.
  size_t pos = 0;
  float back = 0;
  if (!scan_float32(written, pos, back) || back != 0) return;
  char buf[128];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  std::string shown = r.ec == std::errc() ? std::string(buf, r.ptr) : strprintf("%g", static_cast<double>(value));
  out.push_back(what + " " + shown + "（ファイルでは " + trim(written) + "）");
}

std::vector<std::string> material_values_lost_as_zero(const ModelState& st) {
  std::array<float, kSymbolCount> values = parse_material_values(st);
  std::vector<std::string> lost;
  for (size_t i = 0; i < values.size(); ++i)
    note_value_lost_as_zero(lost, "記号" + std::string(1, st.input.mat_symbol[i]) + "の物性値", values[i],
                            material_value_field(values[i]));
  return lost;
}

std::string values_lost_as_zero_message(const std::string& path, const std::vector<std::string>& lost) {
  std::string m = "「" + path + "」に保存しました。\n" +
                  "ただし、次の値はファイルに書ける桁数より小さいため0と書かれ、読み込むと0になります。\n";
  const size_t shown = std::min(lost.size(), kLostValuesShown);
  for (size_t i = 0; i < shown; ++i) m += "\n・" + lost[i];
  if (lost.size() > shown) m += "\n・ほか" + std::to_string(lost.size() - shown) + "件";
  m += "\n\n値を見直して、保存し直してください。";
  return m;
}

std::vector<std::string> write_material_file(const ModelState& st, const std::string& path) {
  std::string block = material_block_sjis(st);
  std::vector<std::string> lost = material_values_lost_as_zero(st);
  write_file_atomic(path, to_crlf(block));
  return lost;
}

}  // namespace qz1
