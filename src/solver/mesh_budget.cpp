#include "solver/mesh_budget.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "model/errors.h"
#include "text/format.h"

namespace qz1 {

namespace {

// The largest value stands for an unreadable or absent limit, so std::min drops it without a
// special case.
constexpr uint64_t kUnknown = std::numeric_limits<uint64_t>::max();

// "MemAvailable:  123456 kB" of /proc/meminfo, or a line of /proc/self/status.
uint64_t read_kb_line(const char* path, const std::string& key) {
  // A file that cannot be opened yields no lines and ends as kUnknown. The key is matched as a
  // prefix, so it has to include the colon.
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, key.size(), key) != 0) continue;
    unsigned long long kb = 0;
    if (std::sscanf(line.c_str() + key.size(), "%llu", &kb) == 1) return static_cast<uint64_t>(kb) * 1024;
  }
  return kUnknown;
}

// A single number in a file ("max" reads as no limit).
uint64_t read_number(const char* path) {
  std::ifstream in(path);
  std::string word;
  if (!(in >> word)) return kUnknown;
  unsigned long long v = 0;
  if (std::sscanf(word.c_str(), "%llu", &v) != 1) return kUnknown;
  return static_cast<uint64_t>(v);
}

uint64_t rlimit_room(int resource, uint64_t used) {
  rlimit rl{};
  if (getrlimit(resource, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return kUnknown;
  const uint64_t lim = static_cast<uint64_t>(rl.rlim_cur);
  // Usage above the limit gives 0; the unsigned subtraction would otherwise wrap to a huge room.
  return lim > used ? lim - used : 0;
}

// A memory size for the messages, in GB, or in TB, PB, EB, ZB when larger,
// so that the figure of any mesh stays short. Taken as a double, which
// cannot overflow where the byte count of a huge mesh would.
std::string gigabytes(double bytes) {
  static const struct {
    double size;
    const char* unit;
  } kUnits[] = {{1e21, "ZB"}, {1e18, "EB"}, {1e15, "PB"}, {1e12, "TB"}};
  for (const auto& u : kUnits)
    if (bytes >= u.size) return strprintf("%.1f %s", bytes / u.size, u.unit);
  return strprintf("%.1f GB", bytes / 1e9);
}

// a · b + c · d, or the largest uint64_t when it does not fit.
uint64_t saturated_sum(uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  uint64_t ab = 0, cd = 0, sum = 0;
  if (__builtin_mul_overflow(a, b, &ab) || __builtin_mul_overflow(c, d, &cd) || __builtin_add_overflow(ab, cd, &sum))
    return kMax;
  return sum;
}

// The entries of a subdivision with the most pieces, as "no. 3 (2.4 m, 100)".
std::string largest(const Array1D<int32_t>& counts, int entries, const Array1D<float>& lengths, const char* what) {
  std::vector<int> order;
  for (int i = 0; i < entries; ++i) order.push_back(i);
  // The stable sort keeps equal counts in model order: counts 1, 4, 100, 4 list entries 2, 1 and
  // 3, and entry 0 is dropped because it was not divided.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return counts[a] > counts[b]; });
  std::string out;
  for (size_t k = 0; k < order.size() && k < 3; ++k) {
    const int i = order[k];
    if (counts[i] <= 1) break;
    if (!out.empty()) out += "、";
    out += strprintf("%s%d（%g m、%d分割）", what, i, static_cast<double>(lengths[i]), counts[i]);
  }
  return out;
}

}  // namespace

bool MeshBudget::fits() const {
  // Tested before memory, so it refuses a mesh even when the available memory is unknown: 50000 x
  // 50000 gives 2.5e9 cells, above 2147483647.
  if (cells > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
  return available == 0 || bytes <= available;
}

uint64_t available_memory() {
  const uint64_t resident = read_kb_line("/proc/self/status", "VmRSS:");
  const uint64_t used = resident == kUnknown ? 0 : resident;
  uint64_t room = read_kb_line("/proc/meminfo", "MemAvailable:");
  // Control group (v2, then v1): its limit less what it uses.
  uint64_t limit = read_number("/sys/fs/cgroup/memory.max");
  uint64_t current = read_number("/sys/fs/cgroup/memory.current");
  if (limit == kUnknown) {
    limit = read_number("/sys/fs/cgroup/memory/memory.limit_in_bytes");
    current = read_number("/sys/fs/cgroup/memory/memory.usage_in_bytes");
  }
  // Version 1 control groups report a huge number when unlimited, so values from 2^60 up count as
  // no limit. If only the usage is unreadable, the whole limit is taken.
  if (limit != kUnknown && limit < (uint64_t{1} << 60))
    room = std::min(room, limit > current && current != kUnknown ? limit - current : (current == kUnknown ? limit : 0));
  // RLIMIT_AS bounds the mapped address space, so VmSize is subtracted here, not the resident
  // size.
  const uint64_t vm = read_kb_line("/proc/self/status", "VmSize:");
  room = std::min(room, rlimit_room(RLIMIT_AS, vm == kUnknown ? 0 : vm));
  room = std::min(room, rlimit_room(RLIMIT_DATA, used));
  return room == kUnknown ? 0 : room;
}

MeshBudget estimate_mesh(const MeshPlan& plan, uint64_t available) {
  MeshBudget b;
  const uint64_t cnx = static_cast<uint64_t>(std::max(plan.cnx, 0));
  const uint64_t cny = static_cast<uint64_t>(std::max(plan.cny, 0));
  b.cells = cnx * cny;
  b.nodes = cnx > 2 && cny > 2 ? (cnx - 1) * (cny - 1) : 0;
  b.bytes = saturated_sum(b.cells, kBytesPerCell, b.nodes, kBytesPerNode);
  b.available = available;
  return b;
}

void require_mesh_fits(const ModelState& st, const MeshPlan& plan, uint64_t available) {
  const MeshBudget b = estimate_mesh(plan, available);
  if (b.fits()) return;
  std::string msg = strprintf(
      "計算メッシュが大きすぎるため計算できません（%d × %d = %llu 要素、節点 最大 %llu、必要メモリ 約 %s", plan.cnx,
      plan.cny, static_cast<unsigned long long>(b.cells), static_cast<unsigned long long>(b.nodes),
      gigabytes(static_cast<double>(b.cells) * kBytesPerCell + static_cast<double>(b.nodes) * kBytesPerNode).c_str());
  if (b.cells > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
    msg += strprintf("、要素数の上限 %d", std::numeric_limits<int32_t>::max());
  else
    msg += "、使用可能なメモリ 約 " + gigabytes(static_cast<double>(b.available));
  msg += "）。";
  const std::string cols = largest(plan.nxl, st.input.nx, st.input.xl, "列");
  const std::string rows = largest(plan.nyl, st.input.ny, st.input.yl, "行");
  if (!cols.empty() || !rows.empty()) {
    msg += "分割数の多い列・行: " + cols;
    if (!cols.empty() && !rows.empty()) msg += "、";
    msg += rows + "。";
  }
  msg += "列・行の数を減らすか、薄い層と厚い層の組み合わせを見直してください。";
  throw UserError(msg);
}

}  // namespace qz1
