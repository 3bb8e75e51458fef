// velvane_render: loads the Velvane.ofx bundle as an OpenFX host would, sets parameters by
// name, optionally restores a stored state or preset, and grades a PNG (8 or 16 bit) into
// a PNG of the same depth through the plug-in's render action.
//
//   velvane_render [--plugin BINARY] [--state BLOB | --preset JSON] [--time T]
//                  [--export-cube FILE[:SIZE]] [--export-3dl FILE]
//                  INPUT.png OUTPUT.png ["Name=value" ...]
//
// Values: a number; on/off, true/false or 1/0 for switches; "r,g,b,a" for colours.
// --help prints the options and every parameter with its range and default.
#include <fmt/format.h>
#include <sodium.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "lx1/ids.h"
#include "lx1/log.h"
#include "lx1/state.h"
#include "ofx_sim_host.h"
#include "parameter_list.h"
#include "png_io.h"
#include "presets/lut3d.h"
#include "presets/lut_exporter.h"
#include "presets/preset_file.h"

namespace {

using namespace lx1::sim;

// The plug-in that the tool loads unless told otherwise: run from the build folder, the bundle
// built beside it; installed, the bundle installed with it.
std::string default_plugin() {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error || fs::equivalent(self, LX_RENDER_BUILT_TOOL, error) || std::getenv("VELVANE_OFX_PLUGIN"))
    return built_plugin_path();
  fs::path dir = LX_RENDER_INSTALLED_PLUGIN_DIR;
  if (dir.is_relative()) dir = self.parent_path().parent_path() / dir;  // below the prefix of bin/
  return (dir / "Velvane.ofx.bundle/Contents/Linux-x86-64/Velvane.ofx").string();
}

struct options {
  std::string plugin = default_plugin();
  std::string state_file;
  std::string preset_file;
  double time = 0.0;
  std::string input;  // empty when only LUTs are exported
  std::string output;
  std::vector<std::pair<std::string, std::string>> settings;
  std::string cube_file;
  uint32_t cube_size = 17;
  std::string lut3dl_file;
  bool help = false;

  bool exports_lut() const { return !cube_file.empty() || !lut3dl_file.empty(); }
};

constexpr const char* usage =
    "usage: velvane_render [OPTIONS] INPUT.png OUTPUT.png [\"Name=value\" ...]\n"
    "       velvane_render [OPTIONS] --export-cube FILE[:SIZE] | --export-3dl FILE [\"Name=value\" ...]\n"
    "       velvane_render --help";

std::optional<double> number(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (errno != 0 || end == text.c_str() || *end != '\0') return std::nullopt;
  return v;
}

// "FILE" or "FILE:SIZE"; the size is 17 or 32 points a side.
bool cube_target(const std::string& text, options& o, std::string& error) {
  o.cube_file = text;
  o.cube_size = 17;
  const auto colon = text.rfind(':');
  if (colon != std::string::npos && colon + 1 < text.size() &&
      text.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
    o.cube_file = text.substr(0, colon);
    const auto size = number(text.substr(colon + 1));
    if (!size || (*size != 17 && *size != 32)) {
      error = fmt::format("--export-cube {0}: the size is 17 or 32 points a side", text);
      return false;
    }
    o.cube_size = static_cast<uint32_t>(*size);
  }
  if (o.cube_file.empty()) {
    error = fmt::format("--export-cube {0}: no file name", text);
    return false;
  }
  return true;
}

// False with error naming the argument that could not be read.
bool parse(int argc, char** argv, options& o, std::string& error) {
  std::vector<std::string> positional;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    if (a == "--help" || a == "-h") {
      o.help = true;
      return true;
    }
    if (a == "--plugin" || a == "--state" || a == "--preset" || a == "--time" || a == "--export-cube" ||
        a == "--export-3dl") {
      if (k + 1 >= argc) {
        error = fmt::format("{0} needs a value", a);
        return false;
      }
      const std::string v = argv[++k];
      if (a == "--plugin") o.plugin = v;
      if (a == "--state") o.state_file = v;
      if (a == "--preset") o.preset_file = v;
      if (a == "--export-3dl") o.lut3dl_file = v;
      if (a == "--export-cube" && !cube_target(v, o, error)) return false;
      if (a == "--time") {
        auto t = number(v);
        if (!t) {
          error = fmt::format("--time {0}: not a number", v);
          return false;
        }
        o.time = *t;
      }
    } else if (a.rfind("--", 0) == 0) {
      error = fmt::format("unknown option {0}", a);
      return false;
    } else {
      positional.push_back(a);
    }
  }
  if (!o.state_file.empty() && !o.preset_file.empty()) {
    error = "--state and --preset cannot be given together";
    return false;
  }
  // With a LUT to export the pictures may be left out: then every argument is a setting.
  size_t first_setting = 0;
  if (!o.exports_lut() || (!positional.empty() && positional[0].find('=') == std::string::npos)) {
    if (positional.size() < 2) {
      error = positional.empty() ? "INPUT.png and OUTPUT.png are missing" : "OUTPUT.png is missing";
      return false;
    }
    o.input = positional[0];
    o.output = positional[1];
    first_setting = 2;
  }
  for (size_t k = first_setting; k < positional.size(); ++k) {
    const std::string& a = positional[k];
    const auto eq = a.find('=');
    if (eq == std::string::npos || eq == 0) {
      error = fmt::format("\"{0}\": expected \"Name=value\"", a);
      return false;
    }
    o.settings.emplace_back(a.substr(0, eq), a.substr(eq + 1));
  }
  return true;
}

// While it lives, the diagnostics of the engine linked into the tool stay behind VELVANE_LOG,
// as the plug-in's do; speak() lets one of the tool's own messages through.
class engine_quiet {
 public:
  engine_quiet() : tool_sink_(lx1::set_diagnostics_sink({})) {}
  ~engine_quiet() { lx1::set_diagnostics_sink(tool_sink_); }
  engine_quiet(const engine_quiet&) = delete;
  engine_quiet& operator=(const engine_quiet&) = delete;
  template <typename F>
  void speak(F&& say) {
    auto engine_sink = lx1::set_diagnostics_sink(tool_sink_);
    say();
    lx1::set_diagnostics_sink(engine_sink);
  }

 private:
  lx1::diagnostics_sink tool_sink_;
};

// The usage, the options, every parameter with its range and default, and the exit codes.
void print_help(const options& o) {
  fmt::print(
      "velvane_render grades a PNG picture with the Velvane colour grading, through the Velvane\n"
      "OpenFX plug-in, and can write the grading as a LUT file for other tools.\n\n"
      "{0}\n\n"
      "INPUT.png may be any PNG of 8 or 16 bits per sample (grey, palette, with or without alpha);\n"
      "OUTPUT.png is always RGBA at the input's depth. Every parameter starts at its default.\n\n"
      "Options:\n"
      "  --plugin BINARY           the OpenFX plug-in to load\n"
      "                            (default: {1})\n"
      "  --state FILE              start from a stored state (the plug-in's state bytes)\n"
      "  --preset FILE             start from a preset file saved by the editor (.json)\n"
      "  --time T                  the time handed to the render (default 0)\n"
      "  --export-cube FILE[:SIZE] write the grading as a .cube LUT of SIZE points a side\n"
      "                            (17, the default, or 32)\n"
      "  --export-3dl FILE         write the grading as a .3dl LUT (17 points, 10-bit)\n"
      "  --help                    show this text\n\n"
      "Settings \"Name=value\" come after the pictures and override the state or preset.\n"
      "Values: a number within the range below; on/off, true/false or 1/0 for switches.\n\n",
      usage, o.plugin);
  std::shared_ptr<lx1::icomponent_v1> component;
  {
    engine_quiet quiet;
    component = lx1::make_attached_component();
  }
  if (component) {
    const auto rows = lx1::parameter_rows(*component);
    size_t width = 4;
    for (const auto& r : rows) width = std::max(width, r.name.size());
    fmt::print("Parameters:\n  {0:<{1}}  {2:<12}  {3}\n", "Name", width, "Range", "Default");
    for (const auto& r : rows) fmt::print("  {0:<{1}}  {2:<12}  {3}\n", r.name, width, r.range, r.default_text);
  }
  fmt::print(
      "\nExit status:\n"
      "  0  done\n"
      "  1  a file, the plug-in or the render failed (the message says which and why)\n"
      "  2  bad arguments\n");
}

// The whole file, when it holds at most max_bytes.
bool read_file(const std::string& path, std::string& out, std::string& error) {
  errno = 0;
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error = fmt::format("cannot read {0}: {1}", path, errno != 0 ? std::strerror(errno) : "cannot open");
    return false;
  }
  out.clear();
  char buf[65536];
  while (f.read(buf, sizeof buf) || f.gcount() > 0) {
    if (out.size() + static_cast<size_t>(f.gcount()) > lx1::preset_max_file_size) {
      error = fmt::format("{0} is larger than {1} bytes", path, lx1::preset_max_file_size);
      return false;
    }
    out.append(buf, static_cast<size_t>(f.gcount()));
  }
  if (f.bad()) {
    error = "cannot read " + path;
    return false;
  }
  return true;
}

// The state blob of a preset file, through the plug-in's own checked preset reader (which
// also takes the comment line of earlier files and refuses nesting it does not need).
bool preset_state(const std::string& path, std::vector<uint8_t>& blob, std::string& error) {
  std::string text;
  if (!read_file(path, text, error)) return false;
  lx1::preset_contents contents;
  std::string why;
  if (!lx1::parse_preset_text(text, contents, why)) {
    error = fmt::format("{0} is not a usable preset file: {1}", path, why);
    return false;
  }
  blob = std::move(contents.state);
  return true;
}

std::string base64(const std::vector<uint8_t>& bytes) {
  std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating zero
  return text;
}

// A host keeps every parameter's value in its project besides the state parameter; restore
// them from the blob the same way, or the host's defaults would be read over the state.
bool apply_state_values(effect& instance, const std::vector<uint8_t>& blob) {
  const int64_t count = lx1::state_record_count(blob);
  if (count < 0) return false;
  for (int64_t k = 0; k < count; ++k) {
    const lx1::state_record rec = lx1::read_state_record(blob, static_cast<size_t>(k));
    for (const auto& p : instance.params) {
      if (p->dimension() == 0 || lx1::fnv1a_id(p->name) != rec.id) continue;
      const lx1::value_record& r = rec.record;
      switch (r.value_type) {
        case lx1::vtype::continuous:
          p->value = {r.value_f()};
          break;
        case lx1::vtype::integral:
          p->value = {static_cast<double>(r.value_i())};
          break;
        case lx1::vtype::boolean:
          p->value = {r.value_b() ? 1.0 : 0.0};
          break;
        case lx1::vtype::color: {
          const lx1::color4 c = r.value_c();  // alpha, red, green, blue
          p->value = {c[1], c[2], c[3], c[0]};
          break;
        }
        default:
          break;
      }
    }
  }
  return true;
}

bool apply_setting(effect& instance, const std::string& name, const std::string& text, std::string& error) {
  auto p = instance.find_param(name);
  if (!p || p->dimension() == 0) {
    error = fmt::format("no parameter \"{0}\"; the plug-in has:", name);
    for (const auto& q : instance.params)
      if (q->dimension() > 0) error += fmt::format("\n  {0}", q->name);
    return false;
  }
  std::vector<double> v;
  if (p->type == kOfxParamTypeBoolean) {
    if (text == "on" || text == "true" || text == "1") v = {1};
    if (text == "off" || text == "false" || text == "0") v = {0};
  } else {
    std::stringstream parts(text);
    std::string part;
    while (std::getline(parts, part, ','))
      if (auto n = number(part)) v.push_back(*n);
  }
  if (v.size() != static_cast<size_t>(p->dimension())) {
    error = fmt::format("\"{0}={1}\": expected {2}", name, text,
                        p->type == kOfxParamTypeBoolean ? "on or off"
                        : p->dimension() == 4           ? "r,g,b,a"
                                                        : "a number");
    return false;
  }
  const double lo = p->props->get_double(kOfxParamPropMin), hi = p->props->get_double(kOfxParamPropMax);
  if (p->type == kOfxParamTypeDouble && !(lo <= v[0] && v[0] <= hi)) {  // NaN too
    error = fmt::format("\"{0}\" takes values from {1} to {2}", name, lo, hi);
    return false;
  }
  p->value = v;
  return true;
}

// The system's reason for a failed call, when it left one.
std::string system_reason(int error) { return error != 0 ? std::strerror(error) : "the write failed"; }

// The grading as LUT files, through the writers of the editor's LUT export. A component of the
// engine takes the state and then every value of the host instance as host changes, exactly
// as the plug-in's render copies them, so the LUT holds the lattice that the render grades with.
bool export_luts(const options& o, const effect& instance, const std::vector<uint8_t>& blob) {
  engine_quiet quiet;
  auto component = lx1::make_attached_component();
  void* found = nullptr;
  if (!component || !component->query_interface("lut_exporter", &found) || !found) {
    quiet.speak([] { lx1::log("The effect offers no LUT"); });
    return false;
  }
  if (!blob.empty()) component->load_state(blob, true);
  for (const auto& p : instance.params) {
    auto q = p->dimension() > 0 ? component->find_parameter(p->name) : nullptr;
    if (!q) continue;
    lx1::value_record r = q->get_value();
    switch (r.value_type) {
      case lx1::vtype::continuous:
        r.set_value_f(static_cast<float>(p->value[0]));
        break;
      case lx1::vtype::integral:
        r.set_value_i(static_cast<int32_t>(std::lround(p->value[0])));
        break;
      case lx1::vtype::boolean:
        r.set_value_b(p->value[0] != 0);
        break;
      case lx1::vtype::color:  // the host's red, green, blue, alpha
        r.set_value_c({static_cast<float>(p->value[3]), static_cast<float>(p->value[0]),
                       static_cast<float>(p->value[1]), static_cast<float>(p->value[2])});
        break;
      default:
        continue;
    }
    q->set_value(r, true);
  }
  component->handle_event(lx1::host_event(lx1::event_render_setup, lx1::invalid_id));
  lx1::lut3d lut(17);
  if (!static_cast<lx1::lut_exporter*>(found)->get_lut(&lut)) {
    quiet.speak([] { lx1::log("The effect gave no LUT"); });
    return false;
  }
  const auto write = [&quiet](const std::string& path, auto&& save) {
    errno = 0;
    const bool saved = save();
    const int error = errno;
    if (!saved) {
      quiet.speak([&] { lx1::log("Cannot write {0}: {1}", path, system_reason(error)); });
      return false;
    }
    fmt::print("{0}\n", path);
    return true;
  };
  if (!o.cube_file.empty() && !write(o.cube_file, [&] { return lut.save_cube(o.cube_file, o.cube_size, "", ""); }))
    return false;
  if (!o.lut3dl_file.empty() && !write(o.lut3dl_file, [&] { return lut.save_3dl(o.lut3dl_file, "", ""); }))
    return false;
  return true;
}

int run(const options& o) {
  ofx_host host;
  if (!host.open(o.plugin)) {
    lx1::log("Cannot load {0}: {1}", o.plugin, host.error());
    return 1;
  }
  if (!host.start()) {
    lx1::log("The plug-in refused to load or describe itself");
    return 1;
  }
  auto instance = host.new_instance();
  std::string error;
  std::vector<uint8_t> blob;
  if (!o.state_file.empty()) {
    std::string bytes;
    if (!read_file(o.state_file, bytes, error)) {
      lx1::log("{0}", error);
      return 1;
    }
    blob.assign(bytes.begin(), bytes.end());
  }
  if (!o.preset_file.empty() && !preset_state(o.preset_file, blob, error)) {
    lx1::log("{0}", error);
    return 1;
  }
  // A stored project: the state parameter and the values as the host would restore them.
  if (!blob.empty()) {
    if (!apply_state_values(*instance, blob)) {
      lx1::log("The stored state is not a Velvane state");
      return 1;
    }
    instance->find_param("binaryStateParam")->text = base64(blob);
  }
  if (host.create(instance) != kOfxStatOK) {
    lx1::log("The plug-in could not create an instance");
    return 1;
  }
  for (const auto& [name, value] : o.settings) {
    if (!apply_setting(*instance, name, value, error)) {
      lx1::log("{0}", error);
      host.destroy(instance);
      return 2;
    }
  }
  if (o.exports_lut() && !export_luts(o, *instance, blob)) {
    host.destroy(instance);
    return 1;
  }
  if (o.input.empty()) {
    host.destroy(instance);
    return 0;
  }
  rgba_picture picture;
  if (!read_png(o.input, picture, error)) {
    lx1::log("Cannot read {0}: {1}", o.input, error);
    host.destroy(instance);
    return 1;
  }
  auto source = to_image(picture);
  auto output = image_buffer::make(kOfxBitDepthFloat, source->bounds);
  instance->find_clip("Source")->image = source;
  instance->find_clip("Output")->image = output;
  const OfxStatus status = host.render(instance, o.time, source->bounds);
  host.destroy(instance);
  if (status != kOfxStatOK) {
    lx1::log("The render failed with status {0}", status);
    return 1;
  }
  for (const auto& v : host.violations()) lx1::log("Host check: {0}", v);
  if (!write_png(o.output, from_image(*output, picture.bits), error)) {
    lx1::log("{0}", error);
    return 1;
  }
  fmt::print("{0}\n", o.output);
  return 0;
}

}  // namespace

// Ends the run on a signal without leaving a half-written picture behind.
extern "C" void on_fatal_signal(int signal) {
  lx1::sim::remove_unfinished_png();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

int main(int argc, char** argv) {
  // A signal that was ignored when the tool started stays ignored (a file-size limit then
  // shows as a failed write).
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ})
    if (std::signal(s, on_fatal_signal) == SIG_IGN) std::signal(s, SIG_IGN);
  // The tool's own messages are for its user; the plug-in's diagnostics stay behind
  // VELVANE_LOG.
  lx1::set_diagnostics_sink(
      [](std::string_view line) { std::fprintf(stderr, "%.*s\n", int(line.size()), line.data()); });
  options o;
  std::string error;
  if (!parse(argc, argv, o, error)) {
    lx1::log("velvane_render: {0}", error);
    lx1::log("{0}\n(velvane_render --help lists the options and parameters)", usage);
    return 2;
  }
  if (o.help) {
    print_help(o);
    return 0;
  }
  return run(o);
}
