// velvane_render: loads the Velvane.ofx bundle as an OpenFX host would, sets parameters by
// name, optionally restores a stored state or preset, and grades a PNG (8 or 16 bit) into
// a PNG of the same depth through the plug-in's render action.
//
//   velvane_render [--plugin BINARY] [--state BLOB | --preset JSON] [--time T]
//                  INPUT.png OUTPUT.png ["Name=value" ...]
//
// Values: a number; on/off, true/false or 1/0 for switches; "r,g,b,a" for colours.
#include <fmt/format.h>
#include <sodium.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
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
#include "png_io.h"
#include "presets/preset_file.h"

namespace {

using namespace lx1::sim;

struct options {
  std::string plugin = built_plugin_path();
  std::string state_file;
  std::string preset_file;
  double time = 0.0;
  std::string input;
  std::string output;
  std::vector<std::pair<std::string, std::string>> settings;
};

constexpr const char* usage =
    "usage: velvane_render [--plugin BINARY] [--state BLOB | --preset JSON] [--time T]\n"
    "                      INPUT.png OUTPUT.png [\"Name=value\" ...]";

std::optional<double> number(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (errno != 0 || end == text.c_str() || *end != '\0') return std::nullopt;
  return v;
}

bool parse(int argc, char** argv, options& o) {
  std::vector<std::string> positional;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    auto next = [&]() -> const char* { return k + 1 < argc ? argv[++k] : nullptr; };
    if (a == "--plugin" || a == "--state" || a == "--preset" || a == "--time") {
      const char* v = next();
      if (!v) return false;
      if (a == "--plugin") o.plugin = v;
      if (a == "--state") o.state_file = v;
      if (a == "--preset") o.preset_file = v;
      if (a == "--time") {
        auto t = number(v);
        if (!t) return false;
        o.time = *t;
      }
    } else if (a.rfind("--", 0) == 0) {
      return false;
    } else if (positional.size() < 2) {
      positional.push_back(a);
    } else {
      const auto eq = a.find('=');
      if (eq == std::string::npos || eq == 0) return false;
      o.settings.emplace_back(a.substr(0, eq), a.substr(eq + 1));
    }
  }
  if (positional.size() != 2 || (!o.state_file.empty() && !o.preset_file.empty())) return false;
  o.input = positional[0];
  o.output = positional[1];
  return true;
}

// The whole file, when it holds at most max_bytes.
bool read_file(const std::string& path, std::string& out, std::string& error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error = "cannot read " + path;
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
  if (!parse(argc, argv, o)) {
    lx1::log("{0}", usage);
    return 2;
  }
  return run(o);
}
