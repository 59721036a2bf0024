// The table of qz1-batch's options: the parser and --help both read it, so
// a row that the parser refuses, stores in the wrong place or that --help
// leaves out is a fault of the table.
#include "cli/option_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli/batch_runner.h"
#include "cli/options.h"

namespace qz1::test {
namespace {

using cli::ArgKind;
using cli::BatchOptions;
using cli::OptionRow;

// --help is the users' reference of the options (and the man page follows
// it): it stays as it is, byte for byte, however the text is put together.
TEST(BatchHelpText, IsTheGoldenFileByteForByte) {
  const std::string golden = read_bytes(std::string(QZ1_TEST_DATA_DIR) + "/cli/batch-help.txt");
  ASSERT_FALSE(golden.empty());
  for (const char* flag : {"--help", "-h"}) {
    BatchOutput r = run_batch({flag});
    EXPECT_EQ(r.status, 0) << flag;
    EXPECT_EQ(r.out, golden) << flag;
  }
}

// Every spelling of a row, the aliases included.
std::vector<std::string> spellings(const OptionRow& entry) {
  std::vector<std::string> all(entry.names.begin(), entry.names.end());
  all.insert(all.end(), entry.aliases.begin(), entry.aliases.end());
  return all;
}

std::string label_of(const OptionRow& entry) {
  std::string label;
  for (std::string_view n : entry.names) label += (label.empty() ? "" : ", ") + std::string(n);
  return entry.arg.empty() ? label : label + " " + std::string(entry.arg);
}

// The message of the UsageError the command line gets; "" when accepted.
std::string refusal(const std::vector<std::string>& args) {
  try {
    cli::parse_options(args);
  } catch (const cli::UsageError& e) {
    return e.what();
  }
  return "";
}

// What completions and the man page will rely on: one row per spelling, a
// value name exactly when the option takes a value, choices exactly for a
// choice, and help lines to show.
TEST(BatchOptionTable, RowsAreWholeAndNamesUnique) {
  std::set<std::string> seen;
  for (const OptionRow& entry : cli::batch_option_table()) {
    const std::string label = label_of(entry);
    ASSERT_FALSE(entry.names.empty());
    for (const std::string& n : spellings(entry)) {
      EXPECT_EQ(n[0], '-') << n;
      EXPECT_TRUE(seen.insert(n).second) << n << " is in two rows";
      EXPECT_EQ(cli::find_option(n), &entry) << n;
    }
    EXPECT_EQ(entry.arg.empty(), entry.kind == ArgKind::None) << label;
    EXPECT_EQ(entry.choices.empty(), entry.kind != ArgKind::Choice) << label;
    EXPECT_FALSE(entry.help.empty()) << label;
    for (const cli::OptionForm& form : entry.more_forms) EXPECT_FALSE(form.help.empty()) << label << " " << form.arg;
    EXPECT_NE(entry.store, nullptr) << label;
  }
}

// A row whose section --help does not print, or a row printed without its
// help lines, is an option the user cannot find.
TEST(BatchHelpText, ListsEveryRowWithItsLines) {
  const std::string help = cli::help_text();
  const std::vector<std::string> lines = lines_of(help);
  for (const OptionRow& entry : cli::batch_option_table()) {
    const std::string label = label_of(entry);
    size_t at = 0;
    while (at < lines.size() && lines[at].rfind("  " + label + " ", 0) != 0) ++at;
    ASSERT_LT(at, lines.size()) << "--help has no line for " << label;
    for (size_t i = 0; i < entry.help.size(); ++i) {
      ASSERT_LT(at + i, lines.size());
      EXPECT_TRUE(lines[at + i].ends_with(entry.help[i])) << label << ": " << lines[at + i];
    }
    for (std::string_view alias : entry.aliases)
      EXPECT_NE(help.find(alias), std::string::npos) << "--help does not name " << alias;
    bool says_repeatable = false;
    for (std::string_view l : entry.help) says_repeatable |= l.find("(repeatable)") != std::string_view::npos;
    EXPECT_EQ(says_repeatable, entry.repeatable) << label;
  }
}

// A valid use of an option: the rest of a usable command line, the value,
// and what it must have stored.
struct Sample {
  std::vector<std::string> with;  // the other arguments
  std::string value;              // "" for a flag
  std::function<bool(const BatchOptions&)> stored;
  // A repeatable option: how many times it was stored.
  std::function<size_t(const BatchOptions&)> count = nullptr;
};

const std::vector<std::string> kModel = {"wall.qz1"};
const std::vector<std::string> kDrawing = {"--dxf", "d.dxf", "--layers", "l.txt", "--pitch", "0.91"};

// One sample for every spelling of every row; a row added without one fails
// ValidValuesAreStored.
const std::map<std::string, Sample>& samples() {
  static const std::map<std::string, Sample> s = {
      {"--dxf", {{"--layers", "l.txt", "--pitch", "1"}, "d.dxf", [](auto& o) { return o.dxf_path == "d.dxf"; }}},
      {"--layers", {{"--dxf", "d.dxf", "--pitch", "1"}, "m.txt", [](auto& o) { return o.layers_path == "m.txt"; }}},
      {"--units", {kDrawing, "inch", [](auto& o) { return o.dxf_units == DxfUnits::Inch; }}},
      {"--save-model", {kDrawing, "s.qz1", [](auto& o) { return o.save_model_path == "s.qz1"; }}},
      {"--materials", {kModel, "x.mdf", [](auto& o) { return o.materials_path == "x.mdf"; }}},
      {"--t-in", {kModel, "22.5", [](auto& o) { return o.t_in == 22.5f && !o.t_out; }}},
      {"--t-out", {kModel, "-5", [](auto& o) { return o.t_out == -5.0f && !o.t_in; }}},
      {"--pitch", {kModel, "0.91", [](auto& o) { return o.pitch == "0.91"; }}},
      {"--rep-section", {kModel, "2", [](auto& o) { return o.rep_section == "2" && !o.model_type; }}},
      {"--model-type", {kModel, "3", [](auto& o) { return o.model_type == "3" && !o.rep_section; }}},
      {"--report", {kModel, "r.out", [](auto& o) { return o.report_path == "r.out"; }}},
      {"--force", {kModel, "", [](auto& o) { return o.force; }}},
      {"--json", {kModel, "", [](auto& o) { return o.json && !o.json_lines; }}},
      {"--json-lines", {kModel, "", [](auto& o) { return o.json && o.json_lines; }}},
      {"--probe",
       {kModel, "0.25,0.5", [](auto& o) { return o.probes.back().x == 0.25 && o.probes.back().y == 0.5; },
        [](auto& o) { return o.probes.size(); }}},
      {"--page",
       {kModel, "p.PDF", [](auto& o) { return o.pages.back().path == "p.PDF" && o.pages.back().pdf; },
        [](auto& o) { return o.pages.size(); }}},
      {"--page-size", {kModel, "640x480", [](auto& o) { return o.page_width == 640 && o.page_height == 480; }}},
      {"--contour-step", {kModel, "0.5", [](auto& o) { return o.contour_step == 0.5; }}},
      {"--view", {kModel, "flux", [](auto& o) { return o.view == cli::PageView::Flux; }}},
      {"--colour-scale", {kModel, "blue-red", [](auto& o) { return o.scale == cli::PageScale::BlueRed; }}},
      {"--color-scale", {kModel, "blue-red", [](auto& o) { return o.scale == cli::PageScale::BlueRed; }}},
      {"--no-isotherms", {kModel, "", [](auto& o) { return !o.isotherms && o.flux_arrows; }}},
      {"--no-arrows", {kModel, "", [](auto& o) { return !o.flux_arrows && o.isotherms; }}},
      {"--field",
       {kModel, "f.vtk", [](auto& o) { return o.field_paths.back() == "f.vtk"; },
        [](auto& o) { return o.field_paths.size(); }}},
      {"--condensation", {kModel, "", [](auto& o) { return o.condensation; }}},
      {"--rh", {kModel, "75", [](auto& o) { return o.rh == 75.0 && o.condensation; }}},
      {"--rsi-check", {kModel, "0.13", [](auto& o) { return o.rsi_check == 0.13 && o.condensation; }}},
      {"--refine",
       {kModel, "auto:0.05", [](auto& o) { return o.refine_auto && o.refine_tolerance == 0.05 && o.refine == 1; }}},
      {"--no-error-bars", {kModel, "", [](auto& o) { return !o.error_bars; }}},
      {"--error-bars-budget", {kModel, "12345", [](auto& o) { return o.error_bars_budget == 12345; }}},
      {"--solver", {kModel, "hypre", [](auto& o) { return o.solver == SolverChoice::Hypre; }}},
      {"--csv", {kModel, "t.csv", [](auto& o) { return o.csv_path == "t.csv"; }}},
      {"--jobs", {{"a.qz1", "b.qz1"}, "3", [](auto& o) { return o.jobs == 3 && !o.jobs_args.empty(); }}},
      {"--validate", {{}, "", [](auto& o) { return o.validate; }}},
      {"-h", {{}, "", [](auto& o) { return o.help; }}},
      {"--help", {{}, "", [](auto& o) { return o.help; }}},
      {"--version", {{}, "", [](auto& o) { return o.version; }}},
  };
  return s;
}

// Each way of giving the option's value: the next argument, or after '='.
std::vector<std::vector<std::string>> uses(const std::string& name, const Sample& s) {
  auto with = [&](std::vector<std::string> tail) {
    std::vector<std::string> args = s.with;
    args.insert(args.end(), tail.begin(), tail.end());
    return args;
  };
  if (s.value.empty()) return {with({name})};
  return {with({name, s.value}), with({name + "=" + s.value})};
}

TEST(BatchOptionTable, ValidValuesAreStored) {
  for (const OptionRow& entry : cli::batch_option_table()) {
    for (const std::string& name : spellings(entry)) {
      const auto it = samples().find(name);
      if (it == samples().end()) {
        ADD_FAILURE() << "no sample for " << name;
        continue;
      }
      const Sample& s = it->second;
      EXPECT_EQ(s.value.empty(), entry.kind == ArgKind::None) << name;
      for (const std::vector<std::string>& args : uses(name, s)) {
        const std::string shown = ::testing::PrintToString(args);
        BatchOptions o;
        try {
          o = cli::parse_options(args);
        } catch (const cli::UsageError& e) {
          ADD_FAILURE() << shown << " refused: " << e.what();
          continue;
        }
        EXPECT_TRUE(s.stored(o)) << shown << " did not store its value";
      }
    }
  }
}

// A repeatable option keeps every occurrence; another keeps one value.
TEST(BatchOptionTable, RepeatableOptionsKeepEveryValue) {
  for (const OptionRow& entry : cli::batch_option_table()) {
    const std::string name(entry.names.front());
    const auto it = samples().find(name);
    if (it == samples().end()) continue;  // ValidValuesAreStored tells
    const Sample& s = it->second;
    EXPECT_EQ(s.count != nullptr, entry.repeatable) << name;
    if (!s.count) continue;
    std::vector<std::string> args = s.with;
    for (int i = 0; i < 2; ++i) args.insert(args.end(), {name, s.value});
    EXPECT_EQ(s.count(cli::parse_options(args)), 2u) << name;
  }
}

// The value left out is named with the option as typed; a flag given a
// value is no option of this command.
TEST(BatchOptionTable, MissingValuesAndFlagValuesAreRefused) {
  for (const OptionRow& entry : cli::batch_option_table()) {
    for (const std::string& name : spellings(entry)) {
      if (entry.kind == ArgKind::None) {
        if (name.rfind("--", 0) == 0) {
          EXPECT_EQ(refusal({"wall.qz1", name + "=1"}), "unknown option '" + name + "' (see --help)");
        }
        continue;
      }
      EXPECT_EQ(refusal({"wall.qz1", name}), name + " needs a value (see --help)");
      // The next argument is the value even when it looks like an option.
      EXPECT_NE(refusal({"wall.qz1", name, "--json"}), name + " needs a value (see --help)") << name;
    }
  }
}

// A file option refuses an empty name with its own message.
TEST(BatchOptionTable, FileOptionsRefuseAnEmptyName) {
  for (const OptionRow& entry : cli::batch_option_table()) {
    if (entry.kind != ArgKind::File) continue;
    for (const std::string& name : spellings(entry))
      EXPECT_EQ(refusal({"wall.qz1", name + "="}), name + " needs a file name");
  }
}

// The choices that completions will offer are the parser's words, and any
// other word is refused naming the option as typed.
TEST(BatchOptionTable, ChoicesAreTheParsersWords) {
  for (const OptionRow& entry : cli::batch_option_table()) {
    if (entry.kind != ArgKind::Choice) continue;
    for (const std::string& name : spellings(entry)) {
      const auto it = samples().find(name);
      ASSERT_NE(it, samples().end()) << name;
      for (std::string_view choice : entry.choices) {
        std::vector<std::string> args = it->second.with;
        args.insert(args.end(), {name, std::string(choice)});
        EXPECT_EQ(refusal(args), "") << name << " " << choice;
      }
      std::vector<std::string> args = it->second.with;
      args.insert(args.end(), {name, "nonsense"});
      EXPECT_EQ(refusal(args).rfind(name + ": 'nonsense' is not one of ", 0), 0u) << refusal(args);
    }
  }
}

}  // namespace
}  // namespace qz1::test
