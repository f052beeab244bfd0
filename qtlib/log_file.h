#pragma once

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include <QString>

#include "tscommon/log.h"

namespace qtlib {

// Appends every record of the process-wide log to a file, one line each:
// "2024-05-01 13:45:12,345 - WARNING - message", in local time. Records may come from any thread;
// the log hands them over one at a time.
class LogFile {
public:
  // std::system_error when the file cannot be opened for appending.
  explicit LogFile(const QString& path);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  const QString& path() const { return path_; }

private:
  void write(tscommon::log::Level level, std::string_view message);

  QString path_;
  std::FILE* file_ = nullptr;
  int sink_id_ = 0;
};

// In a windowed process standard output and standard error may not exist: text that the program or
// a library writes there would vanish. This puts a pipe in place of each missing stream and logs
// every non-blank line written to it as a warning. Streams that exist are left alone.
class StreamCapture {
public:
  StreamCapture();
  // Logs what is still in the pipe and puts the streams back as they were (absent).
  ~StreamCapture();
  StreamCapture(const StreamCapture&) = delete;
  StreamCapture& operator=(const StreamCapture&) = delete;

  bool active() const { return read_fd_ >= 0; }

private:
  void read_lines();

  // By file descriptor: whether that standard stream was missing and is now a pipe.
  std::array<bool, 3> captured_{};
  int read_fd_ = -1;
  // A byte written here ends the reader.
  int stop_read_fd_ = -1;
  int stop_write_fd_ = -1;
  std::thread reader_;
};

// What start-up keeps for the whole run: the "debug.log" file in the application data folder and
// the capture of missing standard streams.
struct QtLogging {
  std::unique_ptr<LogFile> log_file; // null when the file could not be opened
  std::unique_ptr<StreamCapture> streams;
};

// Creates the application data folder (the first of Qt's per-user data locations) when missing and
// logs into its "debug.log". When the folder or the file cannot be made, a warning says why and the
// log keeps writing to standard error.
QtLogging setupQtLogging();

// The first of Qt's per-user data locations; empty when Qt knows none.
QString appdata_folder();

} // namespace qtlib
