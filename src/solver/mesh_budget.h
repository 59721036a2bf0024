// The size of a calculation mesh, estimated from its subdivision before any
// of its arrays is created, and the limit that the node numbering and the
// memory of the machine set on it.
//
// A model of a few hundred columns that alternate thin and thick layers asks
// for hundreds of millions of calculation cells; creating them would take the
// machine's memory for minutes before failing. The calculation refuses such a
// mesh first, with the figures that make it too large.
#pragma once

#include <cstdint>
#include <string>

#include "model/model_state.h"
#include "solver/mesh.h"

namespace qz1 {

// Bytes the calculation holds at its peak, per calculation cell and per node:
// the cell arrays ml, mf, ft, cmodel and "rm" with the assembly's four strip
// tables; the node arrays iu, au, nzu, ad, b, qs and tem with the solver's
// work storage (lower pattern, factor, padded copies, the five vectors) and
// the 64-bit residual of the correction and the verification.
inline constexpr uint64_t kBytesPerCell = 4 + 4 + 4 + 1 + 4 + 4 * 4;
inline constexpr uint64_t kBytesPerNode = 8 + 8 + 4 + 4 + 4 + 4 + 4 + 168 + 8 + 8;

struct MeshBudget {
  uint64_t cells = 0;      // cnx · cny
  uint64_t nodes = 0;      // upper bound: every cell corner inside the ring
  uint64_t bytes = 0;      // estimated peak
  uint64_t available = 0;  // what the machine can give, 0 when unknown
  bool fits() const;
};

// Memory this process can still take: the smallest of the free memory of the
// machine (MemAvailable), the limit of its control group and its address-space
// and data-size limits, less what it holds already. 0 when none can be read.
uint64_t available_memory();

// The estimate for a plan.
MeshBudget estimate_mesh(const MeshPlan& plan, uint64_t available);

// Refuses a plan whose mesh is too large for the node numbering (more than
// 2^31 − 1 cells) or for `available` bytes (when known) with UserError: the
// mesh size, the estimated memory, and the model columns and rows divided
// into the most pieces.
void require_mesh_fits(const ModelState& st, const MeshPlan& plan, uint64_t available);

}  // namespace qz1
