#pragma once
// Preset files of one component: JSON files named "<preset>.json" in
//   <user data folder>/Plugin Presets/<component name>/
// The editor's toolbar derives from this class; it needs no UI.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lx1/component.h"

namespace lx1 {

class preset_manager {
 public:
  // Results of save_preset.
  static constexpr int32_t save_written = 0;
  static constexpr int32_t save_failed = 1;
  static constexpr int32_t save_exists = 2;

  explicit preset_manager(std::weak_ptr<icomponent_v1> component);
  virtual ~preset_manager() = default;
  preset_manager(const preset_manager&) = default;
  preset_manager& operator=(const preset_manager&) = default;

  // The preset folder, shared by every manager of the process and made (with its two
  // added levels) on first use; empty while there is no user data folder, in which case
  // every other operation fails.
  virtual std::string get_preset_folder();
  // Fills names with the presets of the folder (files ending in ".json", without it), in
  // the listing's order; false when the folder cannot be listed.
  virtual bool list_presets(std::vector<std::string>& names);
  // Writes the component's current state as preset `name`: save_written, save_failed, or
  // save_exists when the preset exists and overwrite is false. An existing preset is
  // replaced only once the new file is completely written.
  virtual int32_t save_preset(const std::string& name, bool overwrite);
  // True when the component refuses the state of the preset file at path (reason filled
  // by the component); false otherwise, also for unreadable files.
  virtual bool refuses_preset(const std::string& path, std::string& reason);
  // Applies the preset file at path: every parameter reset to its default, the file's
  // values set as user edits, then its state blob loaded as user changes. The whole file
  // is checked first; false, with nothing changed, for any fault in it. The result is
  // that of the component's load_state.
  virtual bool load_preset(const std::string& path);
  // Removes the file of preset `name`; false when there was none or it could not go.
  virtual bool delete_preset(const std::string& name);

  // The path of preset `name` (folder, separator, name, ".json"); empty when presets are
  // unavailable or the name is refused.
  std::string preset_path(const std::string& name);
  // Empty when name can be a preset name; otherwise why not, as a bilingual text for
  // localize. Refused: empty names, "." and "..", path separators, control characters, and
  // names too long for a file name with the extension.
  static std::string check_preset_name(const std::string& name);
  // Forgets the process-wide folder, so the next use makes it again (tests; a changed
  // user data folder).
  static void forget_preset_folder();

 protected:
  // Writes a whole file; save_preset writes the preset through it into a temporary file
  // beside the target. True only when every byte reached the file and it was closed.
  virtual bool write_preset_file(const std::string& path, const std::string& text);

  std::shared_ptr<icomponent_v1> component() const { return component_.lock(); }

 private:
  // The name of a path inside the preset folder ("<folder>/<name>.json"); empty for any
  // other path.
  std::string name_of_path(const std::string& path);

  std::weak_ptr<icomponent_v1> component_;
};

}  // namespace lx1
