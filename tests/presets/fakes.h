#pragma once
// Stand-ins for the presets tests: a utility object over a temporary folder, a small
// component that lends a lattice, and a host that records the component's events.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "lx1/component.h"
#include "lx1/host.h"
#include "lx1/parameter.h"
#include "lx1/utils.h"
#include "presets/lut3d.h"
#include "presets/lut_exporter.h"
#include "stub_utils.h"

namespace lx1::testing {

namespace fs = std::filesystem;

// A fresh folder, removed with everything in it at the end of the test.
struct temp_folder {
  fs::path path;
  temp_folder() {
    std::random_device rd;
    path = fs::temp_directory_path() / ("velvane-presets-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path);
  }
  ~temp_folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string str() const { return path.string(); }
};

inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Folders and listings through std::filesystem; the user data folder is whatever the test
// sets (empty: none).
class fake_utils : public stub_utils {
 public:
  bool create_directory(const std::string& path) override {
    std::error_code ec;
    return !path.empty() && fs::create_directory(path, ec);
  }
  const std::string& path_separator() override { return separator; }
  std::string get_user_data_folder() override { return data_folder; }
  bool list_directory(const std::string& folder, std::vector<std::string>* folders, std::vector<std::string>* files,
                      bool with_prefix) override {
    if (folder.empty() || (!folders && !files)) return false;
    if (folders) folders->clear();
    if (files) files->clear();
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    if (ec) return false;
    for (; it != end; it.increment(ec)) {
      const std::string name = (with_prefix ? folder + separator : std::string()) + it->path().filename().string();
      auto* list = it->is_directory() ? folders : files;
      if (list) list->push_back(name);
    }
    return !ec;
  }

  std::string data_folder;
  std::string separator = "/";
};

// Puts a utility object in place for one test.
struct utils_in_place {
  explicit utils_in_place(iutils* u) : previous(replace_utils(u)) {}
  ~utils_in_place() { replace_utils(previous); }
  iutils* previous;
};

struct recorded_change {
  std::string name;
  int32_t type;
  bool operator==(const recorded_change&) const = default;
};

// A component shaped like the product: a bypass switch first, continuous values, one
// integral, one colour, and a lattice lent through lut_exporter. A user change of
// "Master Hue" couples "Master Strength" to 50, as the engine couples zone parameters.
class fake_effect : public ccomponent_v1, public lut_exporter {
 public:
  class bypass_switch : public cparameter_boolean_v1 {
   public:
    using cparameter_boolean_v1::cparameter_boolean_v1;
    uint32_t get_flags() const override { return flag_hidden | flag_bypass; }
  };

  bool query_interface(const std::string& name, void** out) override {
    if (out && fnv1a_id(name) == fnv1a_id("lut_exporter")) {
      *out = static_cast<lut_exporter*>(this);
      return true;
    }
    return ccomponent_v1::query_interface(name, out);
  }
  void create_parameters() override {
    auto self = weak_from_this();
    bypass = add_parameter(std::make_shared<bypass_switch>(self, "Global Bypass", false));
    hue = add_parameter(std::make_shared<cparameter_continuous_v1>(self, "Master Hue", 0.0f, 360.0f, 0.0f));
    strength =
        add_parameter(std::make_shared<cparameter_continuous_v1>(self, "Master Strength", -100.0f, 100.0f, 0.0f));
    steps = add_parameter(std::make_shared<cparameter_integral_v1>(self, "Steps", 0, 10, 2));
    tint = add_parameter(std::make_shared<cparameter_color_v1>(self, "Tint", color4{1.0f, 0.5f, 0.25f, 0.0f}));
  }
  void handle_event(host_event e) override {
    if (e.event_type != event_parameter_changed && e.event_type != event_parameter_changed_by_host) return;
    auto p = find_parameter(e.parameter_id);
    if (!p) return;
    changes.push_back({p->get_name(), e.event_type});
    if (e.event_type == event_parameter_changed && p == hue && !coupling) {
      coupling = true;
      strength->set_typed_value(50.0f, false);
      coupling = false;
    }
  }
  // The lattice: cell (r, g, b) of 17 from lattice_cell.
  static float4 lattice_cell(uint64_t r, uint64_t g, uint64_t b) {
    const float red = static_cast<float>(r) / 16.0f * 0.9f + 0.05f;
    const float gg = static_cast<float>(g) / 16.0f;
    const float blue = 1.0f - static_cast<float>(b) / 16.0f * 0.75f;
    return {1.0f, red, gg * gg, blue};
  }
  bool get_lut(lut3d* out) override {
    if (!out) return false;
    if (!lut_available) return false;
    *out = lut3d(17);
    for (uint64_t r = 0; r < 17; ++r)
      for (uint64_t g = 0; g < 17; ++g)
        for (uint64_t b = 0; b < 17; ++b) out->points[(r * 17 + g) * 17 + b] = lattice_cell(r, g, b);
    return true;
  }
  // Trilinear lookup in the lattice, as the engine grades a colour.
  void transform_color(int32_t, int32_t, const float4& in, float4& out) override {
    lut3d lut(17);
    get_lut(&lut);
    out = trilinear(lut, in);
  }
  static float4 trilinear(const lut3d& lut, const float4& in) {
    const double n1 = static_cast<double>(lut.edge_length - 1);
    double pos[3] = {in.r * n1, in.g * n1, in.b * n1};
    uint64_t i0[3];
    double f[3];
    for (int k = 0; k < 3; ++k) {
      i0[k] = std::min<uint64_t>(static_cast<uint64_t>(pos[k]), lut.edge_length - 2);
      f[k] = pos[k] - static_cast<double>(i0[k]);
    }
    double acc[3] = {0, 0, 0};
    for (int c = 0; c < 8; ++c) {
      const uint64_t dr = c & 1, dg = (c >> 1) & 1, db = (c >> 2) & 1;
      const double w = (dr ? f[0] : 1 - f[0]) * (dg ? f[1] : 1 - f[1]) * (db ? f[2] : 1 - f[2]);
      const float4 p = lut.point_at(i0[0] + dr, i0[1] + dg, i0[2] + db);
      acc[0] += w * p.r, acc[1] += w * p.g, acc[2] += w * p.b;
    }
    return {in.a, static_cast<float>(acc[0]), static_cast<float>(acc[1]), static_cast<float>(acc[2])};
  }

  std::shared_ptr<bypass_switch> bypass;
  std::shared_ptr<cparameter_continuous_v1> hue;
  std::shared_ptr<cparameter_continuous_v1> strength;
  std::shared_ptr<cparameter_integral_v1> steps;
  std::shared_ptr<cparameter_color_v1> tint;
  std::vector<recorded_change> changes;
  bool coupling = false;
  bool lut_available = true;
};

struct attached_effect {
  std::shared_ptr<fake_effect> component = std::make_shared<fake_effect>();
  std::shared_ptr<chost_v1> host = std::make_shared<chost_v1>(component);
  attached_effect() {
    component->set_host(host);
    component->changes.clear();
  }
};

}  // namespace lx1::testing
