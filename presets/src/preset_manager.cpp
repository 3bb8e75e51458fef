/*
 * Keeps a component's presets as files in one folder and applies them again. The same name check
 * guards both directions, from a name to a path and from a path or listing back to a name, so both
 * accept the same set. The folder is made once and cached for the process behind a mutex. Saving
 * writes a temporary file and renames it over the target; loading reads and checks the file before
 * it touches the first parameter. Standard exceptions are logged and become a failure result.
 */
#include "presets/preset_manager.h"

#include <filesystem>
#include <mutex>
#include <random>

#include "file_io.h"
#include "lx1/log.h"
#include "lx1/utils.h"
#include "presets/preset_file.h"

namespace lx1 {
namespace {

namespace fs = std::filesystem;

constexpr const char* extension = ".json";
// Must stay the length of extension, because names are cut out by this count: "Warm.json" has 9
// bytes and leaves the 4 of "Warm".
constexpr size_t extension_size = 5;
// The longest name of a folder entry the file systems take.
constexpr size_t longest_file_name = 255;

// An empty value means that no folder has been made yet. Failures are not stored, so the next call
// tries again.
struct folder_cache {
  std::mutex lock;
  std::string value;
};

folder_cache& shared_folder() {
  static folder_cache cache;
  return cache;
}

// The comparison is exact, so "Warm.JSON" does not count. A bare ".json" passes here; the callers
// drop it because its name would be empty.
bool ends_with_extension(const std::string& s) {
  return s.size() >= extension_size && s.compare(s.size() - extension_size, extension_size, extension) == 0;
}

// Sixteen hex digits from four random draws, using the low 16 bits of each, lowest digit first:
// 0x1234 gives "4321".
std::string temporary_name() {
  static const char hex[] = "0123456789abcdef";
  std::random_device rd;
  std::string s;
  for (int i = 0; i < 4; ++i) {
    const unsigned v = rd();
    for (int k = 0; k < 4; ++k) s += hex[(v >> (4 * k)) & 15];
  }
  return s;
}

}  // namespace

preset_manager::preset_manager(std::weak_ptr<icomponent_v1> component) : component_(std::move(component)) {}

// Of all refused names only "." and ".." are quoted in the answer, so braces in a name cannot
// disturb the bilingual markup.
std::string preset_manager::check_preset_name(const std::string& name) {
  if (name.empty()) return "{en:The preset has no name.}{de:Das Preset hat keinen Namen.}";
  // A name that is no text could be saved and listed but never shown or typed again.
  if (!is_valid_utf8(name))
    return "{en:A preset name must be readable text (UTF-8).}{de:Ein Presetname muss lesbarer Text (UTF-8) sein.}";
  if (name == "." || name == "..")
    return "{en:A preset cannot be named \"" + name + "\".}{de:Ein Preset kann nicht \"" + name + "\" heißen.}";
  // Counts bytes, not letters: 250 bytes pass, 251 are refused.
  if (name.size() + extension_size > longest_file_name)
    return "{en:A preset name can be at most " + std::to_string(longest_file_name - extension_size) +
           " bytes long (letters beyond A to Z take two or more).}{de:Ein Presetname darf höchstens " +
           std::to_string(longest_file_name - extension_size) +
           " Bytes lang sein (Buchstaben außer A bis Z brauchen zwei oder mehr).}";
  for (char c : name) {
    // Where char is signed, the bytes of a UTF-8 letter such as "ß" are negative and would count
    // as control characters without this cast.
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\')
      return "{en:A preset name cannot contain \"/\" or \"\\\".}{de:Ein Presetname darf weder \"/\" noch \"\\\" "
             "enthalten.}";
    if (u < 0x20 || u == 0x7f)
      return "{en:A preset name cannot contain control characters.}{de:Ein Presetname darf keine Steuerzeichen "
             "enthalten.}";
  }
  return {};
}

// Clears only the remembered path; the folders on disk stay.
void preset_manager::forget_preset_folder() {
  auto& cache = shared_folder();
  std::lock_guard<std::mutex> hold(cache.lock);
  cache.value.clear();
}

std::string preset_manager::get_preset_folder() {
  try {
    auto& cache = shared_folder();
    // Held until the folder is made, so two threads cannot both make it. The mutex is not
    // recursive: nothing called below may come back to this method or to forget_preset_folder.
    std::lock_guard<std::mutex> hold(cache.lock);
    // Answered before the component is looked at, so the first manager to succeed names the folder
    // for all of them, and the path stays available after the component is gone.
    if (!cache.value.empty()) return cache.value;
    auto c = component();
    if (!c) return {};
    iutils& utils = get_utils();
    const std::string base = utils.get_user_data_folder();
    const std::string& sep = utils.path_separator();
    if (base.empty() || sep.empty()) {
      // Never fall back to a folder at the file-system root.
      log("Presets: there is no user data folder; presets are unavailable");
      return {};
    }
    const std::string name = c->get_name();
    // The component name becomes one level of the path, so it follows the rules for preset names;
    // "A/B" would make two levels.
    if (!check_preset_name(name).empty()) {
      log("Presets: the component name \"{0}\" cannot name a folder; presets are unavailable", name);
      return {};
    }
    const std::string presets = base + sep + "Plugin Presets";
    utils.create_directory(presets);  // may exist already
    const std::string folder = presets + sep + name;
    utils.create_directory(folder);
    cache.value = folder;
    return folder;
  } catch (const std::exception& e) {
    log("Presets: {0}", e.what());
    return {};
  }
}

std::string preset_manager::preset_path(const std::string& name) {
  if (!check_preset_name(name).empty()) return {};
  const std::string folder = get_preset_folder();
  if (folder.empty()) return {};
  return folder + get_utils().path_separator() + name + extension;
}

// Compares text only and resolves nothing. What remains between prefix and extension must be a
// valid name, so "<folder>/x/../Warm.json" gives an empty result: "x/../Warm" contains separators.
std::string preset_manager::name_of_path(const std::string& path) {
  const std::string folder = get_preset_folder();
  if (folder.empty()) return {};
  const std::string prefix = folder + get_utils().path_separator();
  // With a prefix of 20 bytes, a path needs at least 26: one byte of name and five of extension.
  // The size test comes first, so the subtraction below cannot wrap around.
  if (path.size() <= prefix.size() + extension_size || path.compare(0, prefix.size(), prefix) != 0 ||
      !ends_with_extension(path))
    return {};
  std::string name = path.substr(prefix.size(), path.size() - prefix.size() - extension_size);
  return check_preset_name(name).empty() ? name : std::string();
}

bool preset_manager::list_presets(std::vector<std::string>& names) {
  names.clear();
  try {
    const std::string folder = get_preset_folder();
    if (folder.empty()) return false;
    std::vector<std::string> files;
    if (!get_utils().list_directory(folder, nullptr, &files, false)) return false;
    const std::string& sep = get_utils().path_separator();
    for (const auto& f : files) {
      if (!ends_with_extension(f)) continue;
      // A pipe, socket or device named like a preset is none (and would block a read).
      std::error_code ec;
      // status follows links, so a link to a regular file is listed and a dangling one is not.
      // With ec passed, an entry that cannot be examined is skipped instead of ending the listing
      // with an exception.
      if (!fs::is_regular_file(fs::status(folder + sep + f, ec))) continue;
      std::string name = f.substr(0, f.size() - extension_size);
      // A file put there by other means may have a name the check refuses; it is left out, since
      // preset_path would give no path for it.
      if (check_preset_name(name).empty()) names.push_back(std::move(name));
    }
    return true;
  } catch (const std::exception& e) {
    log("Presets: listing failed: {0}", e.what());
    names.clear();
    return false;
  }
}

// Writes in place, without a temporary file of its own: save_preset already passes a temporary
// path and does the rename.
bool preset_manager::write_preset_file(const std::string& path, const std::string& text) {
  return file_io::write_file(path, text) == file_io::write_status::written;
}

int32_t preset_manager::save_preset(const std::string& name, bool overwrite) {
  // Declared outside the try so that the handler can remove a half-written file; it stays empty
  // until there is one to remove.
  std::string temporary;
  try {
    if (const std::string why = check_preset_name(name); !why.empty()) {
      log("Presets: \"{0}\" refused: {1}", name, get_utils().localize(0, why));
      return save_failed;
    }
    auto c = component();
    if (!c) return save_failed;
    const std::string folder = get_preset_folder();
    if (folder.empty()) return save_failed;
    const std::string& sep = get_utils().path_separator();
    const std::string path = folder + sep + name + extension;
    std::error_code ec;
    // symlink_status does not follow links, so even a dangling link counts as an existing preset.
    if (!overwrite && fs::exists(fs::symlink_status(path, ec))) return save_exists;

    // Made before any file is created, so an exception here leaves nothing on disk.
    const std::string text = make_preset_text(*c);
    // A hidden name that never ends in ".json", so a left-over file never lists; it does not
    // hold the preset's name, so every name the check lets through fits.
    temporary = folder + sep + ".preset." + temporary_name() + ".tmp";
    if (!write_preset_file(temporary, text)) {
      log("Presets: writing \"{0}\" failed; the preset was not saved", temporary);
      fs::remove(temporary, ec);
      return save_failed;
    }
    // Both paths are in the same folder, so the rename stays within one file system and swaps the
    // file in one step. If the target is a link, the link itself is replaced, not the file it
    // names.
    fs::rename(temporary, path, ec);
    if (ec) {
      // Logged before the clean-up, because remove overwrites ec.
      log("Presets: cannot replace \"{0}\": {1}", path, ec.message());
      fs::remove(temporary, ec);
      return save_failed;
    }
    return save_written;
  } catch (const std::exception& e) {
    log("Presets: saving \"{0}\" failed: {1}", name, e.what());
    if (!temporary.empty()) {
      std::error_code ec;
      fs::remove(temporary, ec);
    }
    return save_failed;
  }
}

namespace {

// Reads and checks the preset file at path; false with the reason logged.
bool read_preset(const std::string& path, preset_contents& contents) {
  std::string text;
  switch (file_io::read_file(path, preset_max_file_size, text)) {
    case file_io::read_status::read:
      break;
    case file_io::read_status::cannot_open:
      log("Preset \"{0}\": cannot be opened", path);
      return false;
    case file_io::read_status::not_a_file:
      log("Preset \"{0}\": not a regular file", path);
      return false;
    case file_io::read_status::too_large:
      log("Preset \"{0}\": larger than {1} bytes", path, preset_max_file_size);
      return false;
    case file_io::read_status::read_failed:
      log("Preset \"{0}\": reading failed", path);
      return false;
  }
  std::string error;
  if (!parse_preset_text(text, contents, error)) {
    log("Preset \"{0}\": {1}", path, error);
    return false;
  }
  return true;
}

}  // namespace

// Asks without applying anything. On a false answer that came from the path, the file or a
// component that is gone, reason stays empty.
bool preset_manager::refuses_preset(const std::string& path, std::string& reason) {
  reason.clear();
  try {
    if (name_of_path(path).empty()) {
      log("Preset \"{0}\": not a preset file of the preset folder", path);
      return false;
    }
    preset_contents contents;
    if (!read_preset(path, contents)) return false;
    auto c = component();
    if (!c) return false;
    // Only the state is judged here. load_preset also compares the plug-in name, so false does not
    // promise that the preset will load.
    return c->refuses_state(contents.state, false, reason);
  } catch (const std::exception& e) {
    log("Preset \"{0}\": {1}", path, e.what());
    return false;
  }
}

bool preset_manager::load_preset(const std::string& path) {
  try {
    // This shared pointer keeps the component alive until the load is finished.
    auto c = component();
    if (!c) return false;
    if (name_of_path(path).empty()) {
      log("Preset \"{0}\": not a preset file of the preset folder", path);
      return false;
    }
    preset_contents contents;
    if (!read_preset(path, contents)) return false;
    // A file without a plug-in name is accepted; only a name that differs is refused.
    if (contents.plugin_name && *contents.plugin_name != c->get_name()) {
      log("Preset \"{0}\": made for \"{1}\", not for \"{2}\"", path, *contents.plugin_name, c->get_name());
      return false;
    }
    // The file is sound: from here on it is applied whole.
    const int32_t count = c->get_parameter_count();
    // Without this pass, a parameter that the file does not mention would carry its earlier value
    // into the new preset.
    for (int32_t i = 0; i < count; ++i)
      if (auto p = c->get_parameter(i)) p->reset_to_default();
    for (const preset_parameter& e : contents.parameters) {
      auto p = c->find_parameter(e.id);
      // Id and name must both match, so a value is not given to a different parameter that now has
      // the same id.
      if (!p || p->get_name() != e.name) continue;
      // Starts from the current value: if the file's type word does not fit the parameter, as with
      // "integral" for a continuous one, that value is set again unchanged.
      value_record r = p->get_value();
      switch (p->get_type()) {
        case vtype::continuous:
          if (e.type == "continuous") r.set_value_f(e.continuous);
          break;
        case vtype::integral:
          if (e.type == "integral") r.set_value_i(e.integral);
          break;
        case vtype::boolean:
          if (e.type == "boolean") r.set_value_b(e.boolean);
          break;
        case vtype::color:
          if (e.type == "color") r.set_value_c(e.color);
          break;
        default:
          break;
      }
      // Every named parameter hears a user change, so coupled parameters follow as for
      // any edit; the state blob then settles the final values.
      p->set_value(r, false);
    }
    if (!c->load_state(contents.state, false)) {
      log("Preset \"{0}\": the component did not take the state", path);
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    log("Preset \"{0}\": {1}", path, e.what());
    return false;
  }
}

bool preset_manager::delete_preset(const std::string& name) {
  try {
    if (const std::string why = check_preset_name(name); !why.empty()) {
      log("Presets: \"{0}\" refused: {1}", name, get_utils().localize(0, why));
      return false;
    }
    const std::string path = preset_path(name);
    if (path.empty()) return false;
    std::error_code ec;
    // Looks at the entry itself, so a dangling link can be deleted too.
    const fs::file_status st = fs::symlink_status(path, ec);
    // A folder of that name is no preset; a link goes, never what it points to.
    if (!fs::is_regular_file(st) && !fs::is_symlink(st)) return false;
    // remove also returns false without an error when the file has vanished since the check above.
    return fs::remove(path, ec) && !ec;
  } catch (const std::exception& e) {
    log("Presets: deleting \"{0}\" failed: {1}", name, e.what());
    return false;
  }
}

}  // namespace lx1
