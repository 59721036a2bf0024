// The files the batch command writes, checked before anything is read or
// calculated, so that a mistyped command line never replaces an input or
// ends in a write error after a long calculation.
#pragma once

#include "cli/options.h"

namespace qz1::cli {

// Throws UsageError when an output (--report, every --page and --field,
// --csv, --save-model)
// - names a folder: ends in '/' or is an existing folder;
// - is the model file or the --materials file, compared by device and inode,
//   so another spelling of the path, a symbolic link or a hard link to it
//   counts as the same file (this check holds even with --force);
// - has the wrong extension: --report wants .out unless --force is given,
//   --page wants .png or .pdf (the extension chooses what is drawn), --field
//   .csv or .vtk (likewise the format), --csv
//   wants .csv unless --force is given;
// - names the same file as another output.
void check_output_paths(const BatchOptions& options);

// A study of several models (options.model_paths): throws UsageError when
// two models would write the same file through {name} in --report, --page,
// --field or --csv (two models of one file name in different folders, or
// one model given twice), naming both models and the file. Compared as in
// check_output_paths: by device and inode where the file or its folder
// exists, else by the path made plain ("out/./a.out" is "out/a.out").
void check_study_outputs(const BatchOptions& options);

}  // namespace qz1::cli
