/*
 * Builds the argument array, attributes and file actions for posix_spawnp, starts the child and
 * leaves a detached thread to wait for it. The two wrapper classes own the POSIX objects that the
 * spawn call reads, so both must live until it returns. The posix_spawn functions return their
 * error number instead of setting errno, which is why the result itself goes into
 * std::system_error.
 */
#include "tscommon/process.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <system_error>
#include <thread>

extern char** environ;

namespace tscommon {

namespace {

class SpawnAttributes {
public:
  SpawnAttributes() {
    check(::posix_spawnattr_init(&attributes_));
    // The child starts clean: neither signals this process blocks (threads that handle
    // termination signals block them) nor ones it ignores carry over to it.
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    check(::posix_spawnattr_setsigmask(&attributes_, &none));
    check(::posix_spawnattr_setsigdefault(&attributes_, &all));
    // The mask and the default set take effect only with these flags; without them the child would
    // inherit this process's mask and ignored signals.
    check(::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
  }
  ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  const posix_spawnattr_t* get() const { return &attributes_; }

private:
  static void check(int error) {
    if (error != 0)
      throw std::system_error(error, std::generic_category(), "posix_spawnattr");
  }
  posix_spawnattr_t attributes_;
};

class FileActions {
public:
  FileActions() { ::posix_spawn_file_actions_init(&actions_); }
  ~FileActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  void chdir(const std::string& folder) {
    if (int error = ::posix_spawn_file_actions_addchdir_np(&actions_, folder.c_str()))
      throw std::system_error(error, std::generic_category(), folder);
  }
  const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
  posix_spawn_file_actions_t actions_;
};

} // namespace

void start_detached(const std::vector<std::string>& arguments,
                    const std::optional<Path>& working_folder) {
  if (arguments.empty() || arguments.front().empty())
    throw std::invalid_argument("no program to start");
  // The array must end with a null pointer. Its entries borrow the storage of `arguments`, which
  // outlives the spawn call.
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  SpawnAttributes attributes;
  FileActions actions;
  if (working_folder)
    actions.chdir(working_folder->str());
  pid_t pid;
  if (int error =
          ::posix_spawnp(&pid, argv[0], actions.get(), attributes.get(), argv.data(), environ))
    throw std::system_error(error, std::generic_category(), arguments.front());
  // The pid is captured by value because start_detached returns while this thread may still wait.
  // Only an interrupted waitpid is retried; any other result ends the thread, and the exit status
  // is dropped.
  std::thread([pid] {
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

} // namespace tscommon
