// Saving a file so that it respects what stands at its path: the parts of
// write_file_atomic (declared in text/text_file.h) that the tests reach directly.
//
// - A regular file, or no file, is replaced by a temporary file beside it,
//   written, synced and renamed over it; the folder is synced after. The old
//   file's permission bits (and owner, where allowed) stay. A file without
//   write permission is refused; for the superuser, a file without any write
//   bit.
// - A file with more than one hard link is replaced the same way: the saved
//   name gets the new file, the other names keep the old content (as with
//   most editors). Writing in place would keep the link but could leave a
//   half-written file behind a crash or a full disk.
// - A symbolic link is followed (chains too, a dangling link's target is
//   created), and its final target is saved that way: the link stays a link.
// - A FIFO or character device (/dev/null) is written through, never
//   replaced; so is a path through the process's own descriptors
//   (/dev/stdout, /dev/fd/N), appending when that is a regular file.
// - A directory, socket or block device is refused.
//
// Temporary files are named ".qz1-<pid>-XXXXXX" and locked while a save uses
// them; a save removes those of processes that no longer run from its folder,
// and also "<name>.tmp<pid>" files of the earlier naming left by a dead
// process for the file being saved.
#pragma once

#include <string>

#include "text/text_file.h"

namespace qz1 {

// The prefix of the temporary files' names.
inline constexpr char kSaveTempPrefix[] = ".qz1-";

// Removes, from `folder`, this program's temporary files whose process no
// longer runs and that no save holds, and the earlier scheme's
// "<target_name>.tmp<pid>" of a dead process. Failures are ignored: this is
// tidying, never a reason for a save to fail.
void remove_stale_save_temps(const std::string& folder, const std::string& target_name);

// The steps of a save where a test can make the system call fail.
enum class SaveStep { kWrite, kSync, kRename };

// For tests: when set, called before each step; a non-zero result makes the
// step fail with that errno. It may also throw. nullptr turns it off.
using SaveFaultHook = int (*)(SaveStep);
void set_save_fault_hook(SaveFaultHook hook);

}  // namespace qz1
