#include "qtlib/log_file.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <system_error>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>

#include "qtlib/text_conversion.h"

namespace qtlib {
namespace {

bool fd_is_open(int fd) {
  return fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

// A duplicate of `fd` numbered 3 or above, closed on exec; the original is closed. A pipe made
// while the standard streams are missing would otherwise take their numbers.
int move_above_stdio(int fd) {
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  const int saved_errno = errno;
  close(fd);
  if (moved < 0)
    throw std::system_error(saved_errno, std::generic_category(), "fcntl");
  return moved;
}

bool is_blank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos;
}

} // namespace

LogFile::LogFile(const QString& path) : path_(path) {
  file_ = std::fopen(from_qstring(path).c_str(), "ab");
  if (!file_)
    throw std::system_error(errno, std::generic_category(), from_qstring(path));
  sink_id_ = tscommon::log::add_sink(
      [this](tscommon::log::Level level, std::string_view message) { write(level, message); });
}

LogFile::~LogFile() {
  tscommon::log::remove_sink(sink_id_);
  std::fclose(file_);
}

void LogFile::write(tscommon::log::Level level, std::string_view message) {
  const std::string stamp = from_qstring(
      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss,zzz")));
  std::string line = stamp + " - " + tscommon::log::level_name(level) + " - ";
  line.append(message);
  line.push_back('\n');
  // Flushed line by line so that a crash right after keeps the record that explains it.
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fflush(file_);
}

StreamCapture::StreamCapture() {
  for (int fd : {STDOUT_FILENO, STDERR_FILENO})
    captured_[static_cast<size_t>(fd)] = !fd_is_open(fd);
  if (!captured_[STDOUT_FILENO] && !captured_[STDERR_FILENO])
    return;
  std::array<int, 2> data{};
  std::array<int, 2> stop{};
  if (pipe(data.data()) != 0)
    throw std::system_error(errno, std::generic_category(), "pipe");
  if (pipe(stop.data()) != 0) {
    const int saved_errno = errno;
    close(data[0]);
    close(data[1]);
    throw std::system_error(saved_errno, std::generic_category(), "pipe");
  }
  for (int* fd : {&data[0], &data[1], &stop[0], &stop[1]})
    *fd = move_above_stdio(*fd);
  for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    if (captured_[static_cast<size_t>(fd)])
      dup2(data[1], fd);
  }
  close(data[1]);
  read_fd_ = data[0];
  stop_read_fd_ = stop[0];
  stop_write_fd_ = stop[1];
  reader_ = std::thread([this] { read_lines(); });
}

StreamCapture::~StreamCapture() {
  if (!active())
    return;
  std::fflush(stdout);
  std::fflush(stderr);
  for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    if (captured_[static_cast<size_t>(fd)])
      close(fd);
  }
  // A child process may still hold the pipe open, so the reader is told to stop rather than left
  // to wait for the end of the data.
  const char stop = 0;
  while (::write(stop_write_fd_, &stop, 1) < 0 && errno == EINTR) {
  }
  reader_.join();
  for (int fd : {read_fd_, stop_read_fd_, stop_write_fd_})
    close(fd);
}

void StreamCapture::read_lines() {
  std::string pending;
  auto log_lines = [&pending](bool with_rest) {
    size_t start = 0;
    for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string_view line(pending.data() + start, end - start);
      if (!is_blank(line))
        tscommon::log::write(tscommon::log::Level::warning, line);
    }
    pending.erase(0, start);
    if (with_rest && !is_blank(pending))
      tscommon::log::write(tscommon::log::Level::warning, pending);
  };
  std::array<char, 4096> buffer{};
  // Answers false at the end of the data or on an error.
  auto read_some = [&] {
    const ssize_t got = ::read(read_fd_, buffer.data(), buffer.size());
    if (got <= 0)
      return got < 0 && errno == EINTR;
    pending.append(buffer.data(), static_cast<size_t>(got));
    log_lines(false);
    return true;
  };
  while (true) {
    std::array<pollfd, 2> fds{pollfd{read_fd_, POLLIN, 0}, pollfd{stop_read_fd_, POLLIN, 0}};
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR)
        continue;
      break;
    }
    if (fds[0].revents != 0) {
      if (!read_some())
        break;
      continue;
    }
    if (fds[1].revents != 0) {
      // What the program wrote before asking to stop is in the pipe already.
      fcntl(read_fd_, F_SETFL, fcntl(read_fd_, F_GETFL) | O_NONBLOCK);
      while (read_some()) {
      }
      break;
    }
  }
  log_lines(/*with_rest=*/true);
}

QString appdata_folder() {
  return QStandardPaths::standardLocations(QStandardPaths::AppDataLocation).value(0);
}

QtLogging setupQtLogging() {
  QtLogging out;
  // Streams first: opening the log file while they are missing would give it their numbers.
  std::string capture_error;
  try {
    out.streams = std::make_unique<StreamCapture>();
  } catch (const std::system_error& e) {
    capture_error = e.what();
  }
  const QString folder = appdata_folder();
  std::string log_error;
  if (folder.isEmpty() || !QDir().mkpath(folder)) {
    log_error = "Could not create the application data folder \"" + from_qstring(folder) + "\"";
  } else {
    try {
      out.log_file = std::make_unique<LogFile>(QDir(folder).filePath(QStringLiteral("debug.log")));
    } catch (const std::system_error& e) {
      log_error = std::string("Could not open the log file: ") + e.what();
    }
  }
  // Without the file the log writes to standard error, which the capture would read back and log
  // again, for ever.
  if (!out.log_file)
    out.streams.reset();
  if (!capture_error.empty())
    tscommon::log::warning("Could not capture the standard streams: %s", capture_error.c_str());
  if (!log_error.empty())
    tscommon::log::warning("%s", log_error.c_str());
  return out;
}

} // namespace qtlib
