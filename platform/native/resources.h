#pragma once
// Named data resources carried inside the binary. The build embeds every file of the
// project's resources/ folder into a generated table (cmake/VelvaneResources.cmake); a
// resource's name is its file name, looked up ignoring ASCII case.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lx1::native {

struct resource_entry {
  const char* name;
  const unsigned char* data;
  std::size_t size;
};

struct resource_table {
  const resource_entry* entries;
  std::size_t count;
};

// The table of the resources linked into this module (defined by the generated library).
const resource_table& module_resources();

// Makes a table searchable by find_resource. Adding a table twice is harmless; tables
// added earlier win when two hold the same name. The table must outlive every lookup.
void add_resource_table(const resource_table& table);

// The resource of that name, compared ignoring ASCII case; nullptr when none has it.
const resource_entry* find_resource(std::string_view name);

// ASCII case-insensitive equality, as resource names are compared.
bool names_equal_ignoring_case(std::string_view a, std::string_view b);

}  // namespace lx1::native
