// Writes the seed corpora of the fuzz targets with the project's own writers:
//   make_seeds <tests/fuzz/corpus>
// Each target's seeds go to <corpus>/<target>/; existing seeds of the same name are replaced.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "aex_sim_host.h"
#include "component.h"
#include "effect/looks.h"
#include "lx1/parameter.h"
#include "lx1/utils.h"
#include "ofx_state.h"
#include "png_io.h"
#include "presets/preset_file.h"
#include "ps_sim_host.h"

namespace fs = std::filesystem;

namespace {

fs::path root;

void put(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
  const fs::path dir = root / target;
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
void put(const std::string& target, const std::string& name, const std::string& text) {
  put(target, name, std::vector<uint8_t>(text.begin(), text.end()));
}
template <typename T>
void append(std::vector<uint8_t>& out, T v) {
  const auto* p = reinterpret_cast<const uint8_t*>(&v);
  out.insert(out.end(), p, p + sizeof v);
}

void set(lx1::icomponent_v1& c, const char* name, float v) {
  auto p = c.find_parameter(name);
  lx1::value_record r = p->get_value();
  r.set_value_f(v);
  p->set_value(r, false);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds <corpus folder>\n");
    return 2;
  }
  root = argv[1];
  auto& c = *lx1::fuzz::the_product().component;
  const std::vector<uint8_t> plain = c.save_state();
  set(c, "Master Hue", 40.0f);
  set(c, "Master Chroma", 30.0f);
  set(c, "Shadows Hue", 220.0f);
  const std::vector<uint8_t> graded = c.save_state();

  put("fuzz_state_blob", "default", plain);
  put("fuzz_state_blob", "graded", graded);

  put("fuzz_preset_json", "graded.json", lx1::make_preset_text(c));

  put("fuzz_ofx_state", "default", lx1::encode_state(plain));
  put("fuzz_ofx_state", "graded", lx1::encode_state(graded));
  // Found: bytes 0x80...0xFF were read as the digit '/'; one of them in a saved state
  // loaded another Master Hue and reported success.
  {
    std::string text = lx1::encode_state(graded);
    text[20] = '\x80';
    put("fuzz_ofx_state", "found_high_byte_in_state", text);
  }

  std::vector<uint8_t> table;
  if (!lx1::get_utils().load_resource_data(lx1::look_resources()[0].name, table)) return 1;
  put("fuzz_look_tables", "first_table", table);

  // Texts: the selector byte picks the parameter, then the text.
  const std::pair<uint8_t, std::string> texts[] = {
      {1, "40"},
      {0, "true"},
      {2, "#ff7f00ff"},
      {3, "{en:Preset {0} saved}{de:Preset {0} gespeichert}"},
      {4, "Xft.antialias:\t1\nXft.dpi:\t144\n"},
      {5, "Gr\xc3\xbc\xc3\x9f"},
  };
  int k = 0;
  for (const auto& [selector, text] : texts) {
    std::vector<uint8_t> b{selector};
    b.insert(b.end(), text.begin(), text.end());
    put("fuzz_text", "text" + std::to_string(k++), b);
  }
  // Inputs that once found a fault.
  put("fuzz_text", "found_density_1e300", std::string("\x04Xft.dpi: 1e300\n"));

  // Images: type, width, height, row padding, orientation, largest side, pixels.
  const struct {
    uint8_t type, w, h;
    int16_t extra;
    uint8_t bottom_up, side;
  } images[] = {{4, 7, 5, 3, 0, 4}, {4, 16, 9, 0, 1, 8}, {7, 3, 3, 2, 0, 2}, {2, 5, 1, 1, 1, 3}};
  k = 0;
  for (const auto& i : images) {
    std::vector<uint8_t> b;
    append(b, i.type);
    append(b, i.w);
    append(b, i.h);
    append(b, i.extra);
    append(b, i.bottom_up);
    append(b, i.side);
    for (int p = 0; p < 200; ++p) b.push_back(uint8_t(p * 37));
    put("fuzz_image", "image" + std::to_string(k++), b);
  }

  // Render geometry: the window, then output and source (shape, width, height, x1, y1, padding).
  const struct {
    OfxRectI window;
    uint8_t shape_out, w, h;
    int32_t x, y;
    uint8_t pad_out, shape_in, pad_in;
  } renders[] = {
      {{0, 0, 8, 4}, 3, 8, 4, 0, 0, 0, 3, 0},
      {{-2, 3, 5, 9}, 0, 7, 6, -2, 3, 1, 0, 3},
      {{10, 10, 14, 12}, 1, 4, 2, 10, 10, 2, 1, 0},
      {{0, 0, 3, 3}, 4, 3, 3, 0, 0, 4, 0x84, 0},
  };
  k = 0;
  for (const auto& r : renders) {
    std::vector<uint8_t> b;
    append(b, r.window);
    for (const auto& [shape, pad] : {std::pair{r.shape_out, r.pad_out}, std::pair{r.shape_in, r.pad_in}}) {
      append(b, shape);
      append(b, r.w);
      append(b, r.h);
      append(b, r.x);
      append(b, r.y);
      append(b, pad);
    }
    for (int p = 0; p < 64; ++p) b.push_back(uint8_t(p * 11));
    put("fuzz_ofx_render", "render" + std::to_string(k++), b);
  }
  // Float rows whose row bytes are no multiple of 4, and (found) a window whose width
  // overflows int.
  {
    std::vector<uint8_t> b;
    append(b, OfxRectI{0, 0, 3, 3});
    for (int image = 0; image < 2; ++image) {
      append(b, uint8_t(3));
      append(b, uint8_t(3));
      append(b, uint8_t(3));
      append(b, int32_t(0));
      append(b, int32_t(0));
      append(b, uint8_t(2));
    }
    for (int p = 0; p < 64; ++p) b.push_back(uint8_t(p * 7));
    put("fuzz_ofx_render", "float_rows_of_50_bytes", b);
    b.clear();
    append(b, OfxRectI{-2000000000, 0, 2000000000, 2});
    for (int image = 0; image < 2; ++image) {
      append(b, uint8_t(3));
      append(b, uint8_t(4));
      append(b, uint8_t(2));
      append(b, int32_t(0));
      append(b, int32_t(0));
      append(b, uint8_t(0));
    }
    put("fuzz_ofx_render", "found_window_beyond_int", b);
  }

  // Pictures as the render tool writes them, 8 and 16 bits.
  for (int bits : {8, 16}) {
    lx1::sim::rgba_picture pic;
    pic.width = 3;
    pic.height = 2;
    pic.bits = bits;
    for (int p = 0; p < 24; ++p) pic.pixels.push_back(float(p) / 23.0f);
    const std::string file = (root / ("tmp" + std::to_string(bits) + ".png")).string();
    std::string error;
    if (!lx1::sim::write_png(file, pic, error)) return 1;
    std::ifstream in(file, std::ios::binary);
    put("fuzz_png", "rgba" + std::to_string(bits) + ".png",
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    fs::remove(file);
  }

  // After Effects: the sequence data that the plug-in itself flattens.
  {
    aexsim::host host;
    if (!host.loaded() || host.global_setup() != PF_Err_NONE) return 1;
    aexsim::instance inst;
    inst.input = aexsim::owned_world(4, 2, false);
    if (host.params_setup(inst) != PF_Err_NONE || host.sequence_setup(inst) != PF_Err_NONE) return 1;
    if (host.send(PF_Cmd_SEQUENCE_FLATTEN, &inst) != PF_Err_NONE) return 1;
    std::vector<uint8_t> flat = host.handle_bytes(inst.sequence_data);
    // The header's instance identifier (bytes 8 to 15) is drawn at random for each instance;
    // a fixed one makes every run write the same seeds.
    if (flat.size() < 16) return 1;
    const int64_t fixed_id = 0x5EED5EED;
    std::memcpy(flat.data() + 8, &fixed_id, sizeof fixed_id);
    put("fuzz_aex_sequence", "flattened", flat);
    // Found: a good header and identifier, then bytes that are no state (the refused
    // re-setup kept its component registered).
    std::vector<uint8_t> damaged = flat;
    for (size_t i = 16; i < damaged.size(); ++i) damaged[i] = uint8_t(i * 13);
    put("fuzz_aex_sequence", "found_header_without_state", damaged);
    host.send(PF_Cmd_SEQUENCE_SETDOWN, &inst);
    host.global_setdown();
  }

  // Photoshop: the registry entry and the state text of a recorded action.
  {
    lx1::sim::ps_host host;
    if (!host.load()) return 1;
    host.document = lx1::sim::ps_document::make(2, 2, 8);
    const auto out = host.run({.descriptor = true, .play_info = ps::play::dialog_dont_display});
    for (const auto& [key, entry] : host.registry)
      for (const auto& [item, bytes] : entry.data) {
        std::vector<uint8_t> b{0};
        b.insert(b.end(), bytes.begin(), bytes.end());
        put("fuzz_ps_settings", "registry", b);
      }
    for (const auto& item : out.recorded)
      if (!item.text.empty()) {
        std::vector<uint8_t> b{1};
        append(b, 40.0);
        b.insert(b.end(), item.text.begin(), item.text.end());
        put("fuzz_ps_settings", "action", b);
        // Found: a digit that is no hexadecimal digit ("g", "zz") was read as 0.
        b[9 + 40] = 'g';
        b[9 + 41] = 'z';
        put("fuzz_ps_settings", "found_non_hex_state_text", b);
      }
  }
  return 0;
}
