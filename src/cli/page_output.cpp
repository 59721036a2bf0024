#include "cli/page_output.h"

#include <stdexcept>
#include <string>

#if QZ1_BATCH_PAGES
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <new>

#include "cli/page_plugin.h"
#include "text/text_file.h"
#endif

namespace qz1::cli {

#if QZ1_BATCH_PAGES

namespace {

// The folder of this executable, from the kernel's link: the module is looked
// for relative to the program, never by the working directory or an
// environment variable, which would let whoever sets them run their code.
std::string executable_folder() {
  std::string path(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<size_t>(n) >= path.size()) return {};
  path.resize(static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The module's entry point, loaded once: beside the executable (the build
// tree), then <exe folder>/<bindir to libdir>/qz1 (an installation). The
// module stays loaded until the process ends, as Qt cannot be unloaded.
Qz1WritePageFn load_page_module() {
  static Qz1WritePageFn entry = nullptr;
  static std::string failure;
  if (entry) return entry;
  if (!failure.empty()) throw std::runtime_error(failure);
  const std::string folder = executable_folder();
  if (folder.empty()) {
    failure = "the page drawings (" QZ1_PAGE_MODULE
              ") cannot be loaded: the folder of qz1-batch is not known "
              "(/proc/self/exe cannot be read)";
    throw std::runtime_error(failure);
  }
  // The link names the program's real path, so folding "bin/.." away
  // lexically names the same file, and the message names it plainly.
  const std::filesystem::path here(folder);
  const std::string candidates[] = {
      (here / QZ1_PAGE_MODULE).string(),
      (here / QZ1_BINDIR_TO_LIBDIR / "qz1" / QZ1_PAGE_MODULE).lexically_normal().string()};
  std::string errors;
  for (const std::string& path : candidates) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = dlerror();
      errors += (errors.empty() ? "" : "; ") + std::string(why ? why : path + ": cannot be loaded");
      continue;
    }
    if (void* symbol = dlsym(handle, QZ1_PAGE_PLUGIN_ENTRY)) {
      entry = reinterpret_cast<Qz1WritePageFn>(symbol);
      return entry;
    }
    const char* why = dlerror();
    errors += (errors.empty() ? "" : "; ") + path + ": no entry point " QZ1_PAGE_PLUGIN_ENTRY +
              (why ? std::string(" (") + why + ")" : std::string());
    dlclose(handle);
  }
  failure = "the page drawings (" QZ1_PAGE_MODULE ") cannot be loaded: " + errors;
  throw std::runtime_error(failure);
}

}  // namespace

bool pages_available() {
  return true;
}

void write_results_page(const ModelState& st, const PageRequest& r, const BatchOptions& o,
                        std::optional<double> dew_point) {
  const Qz1WritePageFn write_page = load_page_module();
  Qz1PageCall call{};
  call.version = QZ1_PAGE_PLUGIN_VERSION;
  call.state = &st;
  call.page = &r;
  call.options = &o;
  call.has_dew_point = dew_point.has_value() ? 1 : 0;
  call.dew_point = dew_point.value_or(0.0);
  write_page(&call);
  const std::string message = call.message ? call.message : "";
  std::free(call.message);
  switch (call.status) {
    case QZ1_PAGE_OK:
      return;
    case QZ1_PAGE_FILE_ERROR:
      throw FileError(message);
    case QZ1_PAGE_OUT_OF_MEMORY:
      throw std::bad_alloc();
    default:
      throw std::runtime_error(message.empty() ? "the page drawings failed without a message" : message);
  }
}

#else

bool pages_available() {
  return false;
}

void write_results_page(const ModelState&, const PageRequest&, const BatchOptions&, std::optional<double>) {
  throw std::runtime_error("this qz1-batch was built without the desktop program's drawings: --page is not available");
}

#endif

}  // namespace qz1::cli
