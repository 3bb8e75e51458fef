#pragma once
// The one number formatter of the preset and LUT writers. Every number that reaches a
// file goes through here, so the process locale (a German one writes "0,5" through
// printf and streams) can never change what is written.
#include <cstdint>
#include <string>

namespace lx1 {

// Fixed notation with exactly `decimals` decimals, as printf("%.*f") in the "C" locale:
// 0.062500, -12.5000, 1.0000. A float is widened to double first, as printf does.
// Non-finite values come out as printf writes them ("nan", "-inf").
void append_fixed(std::string& out, double value, int decimals);
// Signed and unsigned decimal integers.
void append_int(std::string& out, int64_t value);
void append_uint(std::string& out, uint64_t value);

std::string format_fixed(double value, int decimals);

}  // namespace lx1
