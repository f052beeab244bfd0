/*
 * Runs a function under an identity that access rights do apply to, and returns its text. As root
 * it hands over the tree, forks, drops privileges in the child and carries the answer back through
 * a pipe; otherwise it makes a plain call. The child works on a copy of the memory, so only its
 * text and its changes to files reach the caller.
 */
#include "support/unprivileged.h"

#include <exception>
#include <filesystem>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {
namespace {

constexpr uid_t NOBODY = 65534;

void give_to_nobody(const tscommon::Path& tree) {
  namespace fs = std::filesystem;
  // lchown changes a link itself and not its target, which may lie outside the tree.
  auto own = [](const fs::path& p) {
    if (::lchown(p.c_str(), NOBODY, NOBODY) != 0)
      throw std::runtime_error("cannot give " + p.string() + " to the unprivileged user");
  };
  own(tree.str());
  for (const auto& entry : fs::recursive_directory_iterator(tree.str()))
    own(entry.path());
  // The unprivileged user must be able to reach the tree from its parents.
  for (fs::path p = fs::path(tree.str()).parent_path(); p != p.root_path(); p = p.parent_path())
    fs::permissions(p, fs::perms::others_exec, fs::perm_options::add);
}

// Writes all of `text` to `fd`; the child has nothing better to do on a failure than to stop.
void write_all(int fd, const std::string& text) {
  // write may take fewer bytes than offered, so `done` marks where the next call goes on.
  for (std::size_t done = 0; done < text.size();) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0)
      return;
    done += static_cast<std::size_t>(n);
  }
}

} // namespace

std::string run_unprivileged(const tscommon::Path& tree,
                             const std::function<std::string()>& subject) {
  // On this path an exception from `subject` reaches the caller instead of becoming text.
  if (::geteuid() != 0)
    return subject();
  give_to_nobody(tree);
  int fds[2];
  if (::pipe(fds) != 0)
    return "child failed: no pipe";
  pid_t pid = ::fork();
  if (pid < 0)
    return "child failed: no fork";
  if (pid == 0) {
    ::close(fds[0]);
    std::string answer;
    // The groups go first: once the user id is dropped, the process may no longer change them.
    // Setting the real, effective and saved ids leaves no way back to root.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(NOBODY, NOBODY, NOBODY) != 0 ||
        ::setresuid(NOBODY, NOBODY, NOBODY) != 0) {
      answer = "child failed: cannot drop privileges";
    } else {
      try {
        answer = subject();
      } catch (const std::exception& e) {
        answer = std::string("child failed: ") + e.what();
      }
    }
    // The _exit that follows skips destructors and exit handlers, so the child does not delete
    // temporary folders that the parent still uses.
    write_all(fds[1], answer);
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string answer;
  char buffer[4096];
  // Reading ends when no write end is open, hence the close above. It comes before waitpid,
  // because a child with an answer larger than the pipe holds would block while the parent waited.
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
    answer.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "child failed: status " + std::to_string(status);
  return answer;
}

} // namespace testing_support
