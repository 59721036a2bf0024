#include "cli/output_paths.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "indicators/field_export.h"

namespace qz1::cli {

namespace {

struct NamedPath {
  std::string option;  // "--report", "--page", "the model file", ...
  std::string path;
};

// Identifies a file whether it exists or not: an existing one by its device
// and inode; one still to be created by its folder's device and inode and its
// name in that folder.
struct FileKey {
  dev_t dev = 0;
  ino_t ino = 0;
  std::string name;  // empty for an existing file
  bool operator==(const FileKey&) const = default;
};

std::optional<FileKey> existing_key(const std::string& path) {
  struct stat sb;
  if (stat(path.c_str(), &sb) != 0) return std::nullopt;
  return FileKey{sb.st_dev, sb.st_ino, ""};
}

std::optional<FileKey> output_key(const std::string& path) {
  if (auto k = existing_key(path)) return k;
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  struct stat sb;
  if (stat(folder.c_str(), &sb) != 0 || !S_ISDIR(sb.st_mode)) return std::nullopt;
  return FileKey{sb.st_dev, sb.st_ino, name};
}

void refuse_folder(const NamedPath& out) {
  struct stat sb;
  const bool folder =
      (!out.path.empty() && out.path.back() == '/') || (stat(out.path.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode));
  if (folder) throw UsageError(out.option + ": '" + out.path + "' is a folder; give the name of the file to write");
}

void refuse_input(const NamedPath& out, const std::vector<NamedPath>& inputs) {
  const std::optional<FileKey> o = existing_key(out.path);
  if (!o) return;  // a file still to be created cannot be an input
  for (const NamedPath& in : inputs) {
    if (in.path.empty() || existing_key(in.path) != o) continue;
    throw UsageError(out.option + ": '" + out.path + "' is " + in.option + " '" + in.path +
                     "'; writing it would replace the input, so choose another name");
  }
}

void check_extension(const NamedPath& out, bool force) {
  if (out.option == "--report") {
    if (!force && !has_extension(out.path, ".out"))
      throw UsageError("--report: '" + out.path +
                       "' does not end in .out (the results report); use --force to write it under this name");
  } else if (out.option == "--csv") {
    // Lines are appended: a mistyped name must not grow another kind of file.
    if (!force && !has_extension(out.path, ".csv"))
      throw UsageError("--csv: '" + out.path +
                       "' does not end in .csv (the table of results); use --force to append to it under this name");
  } else if (out.option == "--save-model") {
    if (!force && !has_extension(out.path, ".qz1"))
      throw UsageError("--save-model: '" + out.path +
                       "' does not end in .qz1 (a model file); use --force to write it under this name");
  } else if (out.option == "--field") {
    if (!is_field_file_name(out.path))
      throw UsageError("--field: '" + out.path + "' must end in .csv (the table of the nodes) or .vtk (the VTK grid)");
  } else if (!has_extension(out.path, ".png") && !has_extension(out.path, ".pdf")) {
    throw UsageError(out.option + ": '" + out.path +
                     "' must end in .png (the window's layout) or .pdf (the printed page)");
  }
}

}  // namespace

void check_output_paths(const BatchOptions& o) {
  std::vector<NamedPath> outputs;
  if (!o.report_path.empty()) outputs.push_back({"--report", o.report_path});
  for (const PageRequest& p : o.pages) outputs.push_back({"--page", p.path});
  for (const std::string& f : o.field_paths) outputs.push_back({"--field", f});
  if (!o.csv_path.empty()) outputs.push_back({"--csv", o.csv_path});
  if (!o.save_model_path.empty()) outputs.push_back({"--save-model", o.save_model_path});
  const std::vector<NamedPath> inputs = {{"the model file", o.model_path},
                                         {"the material file (--materials)", o.materials_path},
                                         {"the drawing (--dxf)", o.dxf_path},
                                         {"the layer map (--layers)", o.layers_path}};

  // Standard output is no file: nothing to check, and only the text outputs
  // can go there.
  std::erase_if(outputs, [](const NamedPath& out) {
    if (out.path != kStandardStream) return false;
    if (out.option == "--page" || out.option == "--field" || out.option == "--save-model")
      throw UsageError(out.option + ": '-' (standard output) is only for --report and --csv; give a file name");
    return true;
  });
  for (const NamedPath& out : outputs) {
    refuse_folder(out);
    refuse_input(out, inputs);
    check_extension(out, o.force);
  }
  for (size_t a = 0; a < outputs.size(); ++a) {
    const std::optional<FileKey> ka = output_key(outputs[a].path);
    if (!ka) continue;  // its folder does not exist: writing it will say so
    for (size_t b = a + 1; b < outputs.size(); ++b) {
      if (output_key(outputs[b].path) != ka) continue;
      throw UsageError(outputs[a].option + " '" + outputs[a].path + "' and " + outputs[b].option + " '" +
                       outputs[b].path + "' name the same file; every output needs a file of its own");
    }
  }
}

namespace {

// A text that two paths share exactly when they name the same file.
std::string study_key(const std::string& path) {
  if (const std::optional<FileKey> k = output_key(path))
    return std::to_string(k->dev) + ":" + std::to_string(k->ino) + "/" + k->name;
  return "path:" + std::filesystem::path(path).lexically_normal().string();
}

}  // namespace

void check_study_outputs(const BatchOptions& o) {
  std::vector<NamedPath> patterns;
  if (!o.report_path.empty()) patterns.push_back({"--report", o.report_path});
  for (const PageRequest& p : o.pages) patterns.push_back({"--page", p.path});
  for (const std::string& f : o.field_paths) patterns.push_back({"--field", f});
  // A --csv without {name} is the one table that every model appends to.
  if (o.csv_path.find("{name}") != std::string::npos) patterns.push_back({"--csv", o.csv_path});

  std::map<std::string, size_t> writers;  // the model that writes a file, by study_key
  for (size_t m = 0; m < o.model_paths.size(); ++m) {
    const std::string name = model_name(o.model_paths[m]);
    for (const NamedPath& p : patterns) {
      const std::string path = with_model_name(p.path, name);
      const auto [at, added] = writers.emplace(study_key(path), m);
      if (added || at->second == m) continue;  // one model's own outputs: its run checks them
      const std::string& other = o.model_paths[at->second];
      throw UsageError(p.option + ": the models '" + other + "' and '" + o.model_paths[m] + "' would both write '" +
                       path +
                       "' ({name} is the file name without folder and extension); give the models different file "
                       "names or run them apart");
    }
  }
}

}  // namespace qz1::cli
