// The options of qz1-batch as one table: a row per option with its names,
// its value, its lines of --help and how its value is read into
// BatchOptions. The parser and --help read the table; so can generators of
// shell completions and of the manual page's list of options.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"

namespace qz1::cli {

// What an option's value is: none (a flag), a number, a whole number, a file
// name, one of the row's choices, or a text of a form of its own (a point
// X,Y, a size WxH, a factor or "auto:TOL").
enum class ArgKind { None, Number, Integer, File, Choice, Text };

// The lists of options in --help, in their order there.
enum class OptionSection { Drawings, Options };

// The command line as read so far: the options, and what the checks after
// the last argument need to know of how they were given.
struct OptionParse {
  BatchOptions options;
  std::string contour_step_text;  // --contour-step as given, when given
  bool units_given = false;       // --units was given (it only goes with --dxf)
};

// Checks the value of option `name` (as typed, so that an alias's message
// names the alias) and stores it; a flag gets an empty value. Throws
// UsageError with the option's message for a value it cannot use.
using OptionStore = void (*)(OptionParse& parse, const std::string& name, const std::string& value);

// A further form of an option's value with its own lines of --help
// (--refine R and --refine auto[:TOL]).
struct OptionForm {
  std::string_view arg;
  std::vector<std::string_view> help;
};

struct OptionRow {
  // The names shown at the head of the option's lines in --help ("-h",
  // "--help"), and other spellings that are accepted as well (the help lines
  // name them).
  std::vector<std::string_view> names;
  std::vector<std::string_view> aliases;
  std::string_view arg;  // the value's name in --help ("FILE.dxf"); empty for a flag
  ArgKind kind = ArgKind::None;
  // ArgKind::Choice: the words the parser accepts, spelt as a completion
  // would offer them.
  std::vector<std::string_view> choices;
  OptionSection section = OptionSection::Options;
  bool repeatable = false;             // every occurrence counts (--probe, --page, --field)
  std::vector<std::string_view> help;  // the lines of --help after the names
  std::vector<OptionForm> more_forms;
  OptionStore store = nullptr;
};

// Every option of qz1-batch, grouped by section in the order of --help.
const std::vector<OptionRow>& batch_option_table();

// The row with the name or alias `name` (exactly as typed); nullptr for none.
const OptionRow* find_option(std::string_view name);

// The lines of --help of one row: its names and value in the left column,
// the help lines beside and below them, then each further form likewise.
std::string option_help(const OptionRow& entry);

// The lines of --help of every row of a section.
std::string section_help(OptionSection section);

}  // namespace qz1::cli
