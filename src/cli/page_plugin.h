// The call from the batch command into its page module (qz1-pages.so), which
// holds the drawings and Qt. The command loads the module with dlopen only
// when a run asks for a page, so a run without --page never loads Qt.
//
// The module is built from the same sources with the same compiler and flags
// as the command (one build tree, installed together), so the C++ objects the
// struct points at have the same layout on both sides; only the entry point's
// name is unmangled, to find it with dlsym. No exception crosses the
// boundary: the module reports a failure in `status` and `message`.
#pragma once

#include "cli/options.h"
#include "model/model_state.h"

extern "C" {

// Raised whenever the struct or the meaning of its fields changes: a module
// left from another build refuses the call instead of misreading it.
#define QZ1_PAGE_PLUGIN_VERSION 1

// The outcome of a call, in Qz1PageCall::status.
enum Qz1PageStatus {
  QZ1_PAGE_OK = 0,
  QZ1_PAGE_FILE_ERROR = 1,     // the file cannot be written (FileError)
  QZ1_PAGE_ERROR = 2,          // any other failure (std::runtime_error)
  QZ1_PAGE_OUT_OF_MEMORY = 3,  // std::bad_alloc
  QZ1_PAGE_WRONG_VERSION = 4,  // the module and the command come from different builds
};

struct Qz1PageCall {
  int version;  // QZ1_PAGE_PLUGIN_VERSION of the caller
  const qz1::ModelState* state;
  const qz1::cli::PageRequest* page;
  const qz1::cli::BatchOptions* options;
  int has_dew_point;  // non-zero: the maps mark dew_point on their scale
  double dew_point;
  // Filled in by the module: the outcome, and for a failure its message
  // (allocated with malloc, released by the caller with free; may be null).
  int status;
  char* message;
};

// Draws one results page (cli::write_results_page's work). Returns `status`.
typedef int (*Qz1WritePageFn)(Qz1PageCall* call);
#define QZ1_PAGE_PLUGIN_ENTRY "qz1_write_results_page"

}  // extern "C"
