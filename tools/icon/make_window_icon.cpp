// Draws the editor window's icon, a hue ring around a dark centre, and writes it as an .ico
// with one 32-bit entry per size; with --bundle-png, the same drawing at 128 pixels as the
// PNG that the OpenFX bundle carries for hosts, on standard output. Only +, -, *, / and sqrt
// touch the pixels (no library trigonometry), and the PNG's data is stored uncompressed, so
// every run on every machine writes the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int sizes[] = {16, 24, 32, 48, 64, 128};
constexpr int samples = 8;  // per pixel and axis, for the coverage of the edges

struct rgba {
  double r, g, b, a;
};

// A hue in 0..6 around the centre from the "diamond angle", which follows the true angle
// closely enough for a ring of colour and needs only a division.
double diamond_hue(double x, double y) {
  const double s = std::fabs(x) + std::fabs(y);
  if (s == 0) return 0;
  double t;  // 0..4, counter-clockwise from +x
  if (y >= 0)
    t = x >= 0 ? y / s : 1 + -x / s;
  else
    t = x < 0 ? 2 + -y / s : 3 + x / s;
  return t * 1.5;
}

rgba hue_colour(double h, double saturation, double value) {
  const int sector = std::min(5, static_cast<int>(h));
  const double f = h - sector;
  const double p = value * (1 - saturation), q = value * (1 - saturation * f), t = value * (1 - saturation * (1 - f));
  switch (sector) {
    case 0:
      return {value, t, p, 1};
    case 1:
      return {q, value, p, 1};
    case 2:
      return {p, value, t, 1};
    case 3:
      return {p, q, value, 1};
    case 4:
      return {t, p, value, 1};
    default:
      return {value, p, q, 1};
  }
}

// The colour at a point of the unit square centred on 0 (y up), alpha 0 outside the icon.
rgba shade(double x, double y) {
  const double d = std::sqrt(x * x + y * y);
  if (d > 0.94) return {0, 0, 0, 0};
  if (d > 0.88) return {0.08, 0.08, 0.09, 1};  // outline
  if (d > 0.56) return hue_colour(diamond_hue(x, y), 0.78, 0.96);
  if (d > 0.50) return {0.08, 0.08, 0.09, 1};
  // The centre: dark, a little lighter toward the upper left.
  const double light = std::clamp(0.20 + 0.18 * (-x + y), 0.10, 0.34);
  return {light, light, light * 1.06, 1};
}

// Straight (not premultiplied) BGRA rows, top row first.
std::vector<uint8_t> draw(int n) {
  std::vector<uint8_t> px(static_cast<size_t>(n) * n * 4);
  for (int row = 0; row < n; ++row)
    for (int col = 0; col < n; ++col) {
      double r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < samples; ++sy)
        for (int sx = 0; sx < samples; ++sx) {
          const double x = ((col + (sx + 0.5) / samples) / n) * 2 - 1;
          const double y = 1 - ((row + (sy + 0.5) / samples) / n) * 2;
          const rgba c = shade(x, y);
          r += c.r * c.a, g += c.g * c.a, b += c.b * c.a, a += c.a;
        }
      uint8_t* p = &px[(static_cast<size_t>(row) * n + col) * 4];
      const auto byte = [](double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 1.0) * 255 + 0.5); };
      if (a > 0) {
        p[0] = byte(b / a), p[1] = byte(g / a), p[2] = byte(r / a);
      }
      p[3] = byte(a / (samples * samples));
    }
  return px;
}

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// One icon image: the bitmap header (height counts the colour rows and the mask), the
// colour rows bottom-up, then the one-bit mask (1 = transparent), rows padded to 32 bits.
std::vector<uint8_t> entry_image(int n) {
  const std::vector<uint8_t> px = draw(n);
  const uint32_t mask_row = static_cast<uint32_t>((n + 31) / 32 * 4);
  const uint32_t colour_bytes = static_cast<uint32_t>(n) * n * 4, mask_bytes = mask_row * n;
  std::vector<uint8_t> out;
  put32(out, 40);
  put32(out, static_cast<uint32_t>(n));
  put32(out, static_cast<uint32_t>(2 * n));
  put16(out, 1);   // planes
  put16(out, 32);  // bits per pixel
  put32(out, 0);   // no compression
  put32(out, colour_bytes + mask_bytes);
  for (int i = 0; i < 4; ++i) put32(out, 0);  // resolution, palette
  for (int row = n - 1; row >= 0; --row)
    out.insert(out.end(), px.begin() + static_cast<long>(row) * n * 4, px.begin() + static_cast<long>(row + 1) * n * 4);
  for (int row = n - 1; row >= 0; --row) {
    std::vector<uint8_t> bits(mask_row, 0);
    for (int col = 0; col < n; ++col)
      if (px[(static_cast<size_t>(row) * n + col) * 4 + 3] == 0)
        bits[col / 8] |= static_cast<uint8_t>(0x80 >> (col % 8));
    out.insert(out.end(), bits.begin(), bits.end());
  }
  return out;
}

void put32_be(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

uint32_t crc32(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t k = 0; k < n; ++k) {
    c ^= p[k];
    for (int bit = 0; bit < 8; ++bit) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

void put_chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  put32_be(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32_be(out, crc32(out.data() + start, out.size() - start));
}

// An 8-bit RGBA PNG of n x n pixels; the zlib stream holds stored (uncompressed) blocks.
std::vector<uint8_t> png_image(int n) {
  const std::vector<uint8_t> bgra = draw(n);
  std::vector<uint8_t> raw;  // each row: filter type 0, then RGBA
  for (int row = 0; row < n; ++row) {
    raw.push_back(0);
    for (int col = 0; col < n; ++col) {
      const uint8_t* p = &bgra[(static_cast<size_t>(row) * n + col) * 4];
      raw.insert(raw.end(), {p[2], p[1], p[0], p[3]});
    }
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  for (size_t at = 0; at < raw.size();) {
    const size_t len = std::min<size_t>(65535, raw.size() - at);
    z.push_back(at + len == raw.size() ? 1 : 0);
    put16(z, static_cast<uint32_t>(len));
    put16(z, static_cast<uint32_t>(~len & 0xFFFF));
    z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + len));
    at += len;
  }
  uint32_t a = 1, b = 0;  // Adler-32 of the raw rows
  for (uint8_t v : raw) a = (a + v) % 65521, b = (b + a) % 65521;
  put32_be(z, b << 16 | a);

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  put32_be(header, static_cast<uint32_t>(n));
  put32_be(header, static_cast<uint32_t>(n));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter choice, not interlaced
  put_chunk(out, "IHDR", header);
  put_chunk(out, "IDAT", z);
  put_chunk(out, "IEND", {});
  return out;
}

bool write_all(std::FILE* f, const std::vector<uint8_t>& bytes) {
  return f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--bundle-png")
    return write_all(stdout, png_image(128)) && std::fflush(stdout) == 0 ? 0 : 1;
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_window_icon <folder> | --bundle-png\n");
    return 2;
  }
  constexpr int count = static_cast<int>(std::size(sizes));
  std::vector<std::vector<uint8_t>> images;
  for (int n : sizes) images.push_back(entry_image(n));
  std::vector<uint8_t> file;
  put16(file, 0);  // reserved
  put16(file, 1);  // an icon
  put16(file, count);
  uint32_t offset = 6 + 16 * count;
  for (int i = 0; i < count; ++i) {
    file.push_back(static_cast<uint8_t>(sizes[i] % 256));  // 0 would mean 256
    file.push_back(static_cast<uint8_t>(sizes[i] % 256));
    file.push_back(0);  // no palette
    file.push_back(0);
    put16(file, 1);
    put16(file, 32);
    put32(file, static_cast<uint32_t>(images[static_cast<size_t>(i)].size()));
    put32(file, offset);
    offset += static_cast<uint32_t>(images[static_cast<size_t>(i)].size());
  }
  for (const auto& image : images) file.insert(file.end(), image.begin(), image.end());

  const std::string path = std::string(argv[1]) + "/lx_icon.ico";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!write_all(f, file) || std::fclose(f) != 0) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}
