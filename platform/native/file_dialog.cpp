#include "native/file_dialog.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "native/opener.h"

namespace lx1::native {
namespace {

constexpr std::size_t output_limit = 64 * 1024;

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The types in the order offered: the default first, then the others as given.
std::vector<std::size_t> offer_order(const save_chooser_request& request) {
  std::vector<std::size_t> order;
  const auto n = request.types.size();
  if (request.default_type >= 0 && static_cast<std::size_t>(request.default_type) < n)
    order.push_back(static_cast<std::size_t>(request.default_type));
  for (std::size_t i = 0; i < n; ++i)
    if (order.empty() || order.front() != i) order.push_back(i);
  return order;
}

std::string start_path(const save_chooser_request& request) {
  std::string folder = request.folder.empty() ? std::string(".") : request.folder;
  if (folder.back() != '/') folder += '/';
  return folder + request.name;
}

}  // namespace

program_output run_and_read(const std::vector<std::string>& arguments, const std::string& search_path) {
  program_output out;
  if (arguments.empty()) return out;
  const std::string program = find_program(arguments[0], search_path);
  if (program.empty()) return out;
  // Everything the child needs is made before fork: the host may run other threads, so the
  // child only calls async-signal-safe functions.
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return out;
  const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null_fd < 0) {
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    return out;
  }

  const pid_t child = ::fork();
  if (child == 0) {
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::dup2(null_fd, 0);
    ::dup2(pipe_ends[1], 1);
    ::dup2(null_fd, 2);
    ::close_range(3, ~0u, 0);
    ::execve(program.c_str(), argv.data(), environ);
    ::_exit(127);
  }
  ::close(pipe_ends[1]);
  ::close(null_fd);
  if (child < 0) {
    ::close(pipe_ends[0]);
    return out;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(pipe_ends[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    const std::size_t room = output_limit - out.text.size();
    out.text.append(buffer, std::min(room, static_cast<std::size_t>(got)));  // the rest is drained
  }
  ::close(pipe_ends[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return out;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return out;  // exec failed
  out.started = true;
  out.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

std::vector<std::string> zenity_save_arguments(const save_chooser_request& request) {
  std::vector<std::string> args{"zenity", "--file-selection", "--save", "--confirm-overwrite"};
  if (!request.title.empty()) args.push_back("--title=" + request.title);
  args.push_back("--filename=" + start_path(request));
  for (std::size_t i : offer_order(request)) {
    const save_chooser_type& t = request.types[i];
    args.push_back("--file-filter=" + t.description + " | *." + t.extension);
  }
  return args;
}

std::vector<std::string> kdialog_save_arguments(const save_chooser_request& request) {
  std::vector<std::string> args{"kdialog"};
  if (!request.title.empty()) args.insert(args.end(), {"--title", request.title});
  std::string filter;
  for (std::size_t i : offer_order(request)) {
    const save_chooser_type& t = request.types[i];
    if (!filter.empty()) filter += '\n';
    filter += "*." + t.extension + "|" + t.description;
  }
  // The start path is always absolute or "./...", so it never reads as an option.
  args.insert(args.end(), {"--getsavefilename", start_path(request)});
  if (!filter.empty()) args.push_back(filter);
  return args;
}

save_chooser_result run_save_chooser(const save_chooser_request& request, const std::string& search_path) {
  save_chooser_result result;
  for (const char* name : {"zenity", "kdialog"}) {
    if (find_program(name, search_path).empty()) continue;
    const program_output out = run_and_read(
        std::string_view(name) == "zenity" ? zenity_save_arguments(request) : kdialog_save_arguments(request),
        search_path);
    if (!out.started) continue;
    std::string path = out.text;
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    // Anything but a clean exit with one path is no choice (1 is the user's cancel).
    if (out.exit_status != 0 || path.empty() || path.find('\n') != std::string::npos) {
      result.result = save_chooser_result::outcome::cancelled;
      return result;
    }
    result.result = save_chooser_result::outcome::chosen;
    result.path = path;
    result.type = request.default_type;
    const std::string lowered = lower(path);
    for (std::size_t i = 0; i < request.types.size(); ++i) {
      const std::string ending = "." + lower(request.types[i].extension);
      if (lowered.size() > ending.size() && lowered.compare(lowered.size() - ending.size(), ending.size(), ending) == 0) {
        result.type = static_cast<int32_t>(i);
        break;
      }
    }
    return result;
  }
  return result;
}

std::string home_folder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  struct passwd entry;
  struct passwd* found = nullptr;
  char buffer[4096];
  if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/')
    return found->pw_dir;
  return {};
}

}  // namespace lx1::native
