// Helpers shared by the fuzz targets.
#pragma once

#include <cstdio>
#include <cstdlib>

// Stops the run with a message when an invariant of the core does not hold;
// libFuzzer keeps the input that got there.
#define QZ1_FUZZ_CHECK(cond, ...)                                                        \
  do {                                                                                   \
    if (!(cond)) {                                                                       \
      std::fprintf(stderr, "invariant failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
      std::fprintf(stderr, __VA_ARGS__);                                                 \
      std::fprintf(stderr, "\n");                                                        \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)
