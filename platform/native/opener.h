#pragma once
// Starting another program: the desktop's opener for web addresses.
#include <functional>
#include <string>
#include <vector>

namespace lx1::native {

// Starts arguments[0] (searched on PATH when it holds no "/") with the whole vector as its
// arguments: no shell reads them. Does not wait for the program. True when it was started.
using program_spawner = std::function<bool(const std::vector<std::string>& arguments)>;

// Installs the spawner that open_with_desktop uses (tests record instead of starting);
// an empty one restores the real one. Returns the previous one (empty for the real one).
program_spawner set_program_spawner(program_spawner spawner);

// The real spawner: the program runs detached (its own session, reaped at once), so no
// child is left behind in the host's process.
bool spawn_detached(const std::vector<std::string>& arguments);

// Hands the address to the desktop's opener ("xdg-open" address) through the installed
// spawner. Nothing for an empty address or one that would read as an option ("-...").
bool open_with_desktop(const std::string& address);

// The full path of an executable program named name on the search path (colon-separated
// folders; an empty entry is the current folder); empty when none is found.
std::string find_program(const std::string& name, const std::string& search_path);

}  // namespace lx1::native
