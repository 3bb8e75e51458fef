/*
 * Turns numbers into text with std::to_chars, which ignores the locale, and appends to the
 * caller's string without clearing it.
 */
#include "presets/number_format.h"

#include <charconv>
#include <cmath>

namespace lx1 {

void append_fixed(std::string& out, double value, int decimals) {
  if (!std::isfinite(value)) {
    if (std::isnan(value))
      out += std::signbit(value) ? "-nan" : "nan";
    else
      out += value < 0 ? "-inf" : "inf";
    return;
  }
  // 309 integer digits at most for a double, plus sign, point and decimals.
  char buf[400];
  if (decimals < 0) decimals = 0;
  // The longest text is then 1 + 309 + 1 + 60 = 371 characters, so buf cannot overflow and r needs
  // no error check.
  if (decimals > 60) decimals = 60;
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  out.append(buf, r.ptr);
}

void append_int(std::string& out, int64_t value) {
  // The longest value, -9223372036854775808, takes 20 characters.
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, r.ptr);
}

void append_uint(std::string& out, uint64_t value) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, r.ptr);
}

std::string format_fixed(double value, int decimals) {
  std::string s;
  append_fixed(s, value, decimals);
  return s;
}

}  // namespace lx1
