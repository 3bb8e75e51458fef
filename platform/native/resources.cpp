#include "native/resources.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace lx1::native {
namespace {

struct registry {
  std::mutex lock;
  std::vector<const resource_table*> tables;
};

registry& tables() {
  static registry r;
  return r;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

}  // namespace

bool names_equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

void add_resource_table(const resource_table& table) {
  registry& r = tables();
  std::lock_guard<std::mutex> hold(r.lock);
  if (std::find(r.tables.begin(), r.tables.end(), &table) == r.tables.end()) r.tables.push_back(&table);
}

const resource_entry* find_resource(std::string_view name) {
  if (name.empty()) return nullptr;
  registry& r = tables();
  std::lock_guard<std::mutex> hold(r.lock);
  for (const resource_table* t : r.tables)
    for (std::size_t i = 0; i < t->count; ++i)
      if (t->entries[i].name && names_equal_ignoring_case(t->entries[i].name, name)) return &t->entries[i];
  return nullptr;
}

}  // namespace lx1::native
