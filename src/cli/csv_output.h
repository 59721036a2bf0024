// One line of results per run, appended to a CSV table, so that a study of
// many models ends in one table a spreadsheet opens.
#pragma once

#include <string>

#include "cli/batch_run.h"

namespace qz1::cli {

// The header line (without its line end): the column names, comma-separated.
std::string csv_header();

// The line of a run (without its line end), in the columns of the header:
// fields with a comma, a quote or a line break are quoted (RFC 4180), values
// the run did not produce are empty, numbers use a point.
std::string csv_row(const BatchRun& run);

// The line of a model whose run ended before its results (in a study): its
// file and the status, every other column empty.
std::string csv_failed_row(const std::string& model_file, const std::string& status);

// Appends the row to the file at path, under an exclusive lock so that runs
// in parallel neither interleave nor write the header twice. A new or empty
// file gets the header first. An existing file whose first line is not this
// header is refused (FileError) and left as it is. Lines end in CR LF; a file
// whose last line lacks its end gets one first.
void append_csv_row(const std::string& path, const std::string& row);

}  // namespace qz1::cli
