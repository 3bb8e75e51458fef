#include "native/opener.h"

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace lx1::native {
namespace {

struct spawner_slot {
  std::mutex lock;
  std::shared_ptr<program_spawner> spawner;  // shared, so a spawner keeps its state
};

spawner_slot& slot() {
  static spawner_slot s;
  return s;
}

}  // namespace

program_spawner set_program_spawner(program_spawner spawner) {
  spawner_slot& s = slot();
  std::lock_guard<std::mutex> hold(s.lock);
  std::shared_ptr<program_spawner> previous = std::move(s.spawner);
  if (spawner) s.spawner = std::make_shared<program_spawner>(std::move(spawner));
  return previous ? *previous : program_spawner();
}

std::string find_program(const std::string& name, const std::string& search_path) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? name : std::string();
  std::size_t at = 0;
  for (;;) {
    const std::size_t colon = search_path.find(':', at);
    std::string folder = search_path.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
    if (folder.empty()) folder = ".";
    const std::string candidate = folder + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string::npos) return {};
    at = colon + 1;
  }
}

bool spawn_detached(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return false;
  const char* path_env = std::getenv("PATH");
  const std::string program = find_program(arguments[0], path_env ? path_env : "/usr/local/bin:/usr/bin:/bin");
  if (program.empty()) return false;
  // Everything the child needs is made here: between fork and exec only async-signal-safe
  // calls are allowed, as the host may run other threads.
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    // The middle process starts the program and ends at once, so the program is adopted by
    // init and never lingers as a zombie of the host.
    const pid_t grandchild = ::fork();
    if (grandchild == 0) {
      ::setsid();
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      ::close_range(3, ~0u, 0);
      ::execve(program.c_str(), argv.data(), environ);
      ::_exit(127);
    }
    ::_exit(grandchild < 0 ? 1 : 0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool open_with_desktop(const std::string& address) {
  if (address.empty() || address[0] == '-') return false;
  std::shared_ptr<program_spawner> spawner;
  {
    spawner_slot& s = slot();
    std::lock_guard<std::mutex> hold(s.lock);
    spawner = s.spawner;
  }
  const std::vector<std::string> arguments{"xdg-open", address};
  return spawner ? (*spawner)(arguments) : spawn_detached(arguments);
}

}  // namespace lx1::native
