#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// A thin owner of SQLite connections and statements. Values reach SQL only through bound
// parameters. One connection serves one thread at a time.
namespace core::pe::sqlite {

// Any failure that SQLite reports; `code` is its extended result code.
class DatabaseError : public std::runtime_error {
public:
  DatabaseError(const std::string& message, int code) : std::runtime_error(message), code_(code) {}
  int code() const { return code_; }

private:
  int code_;
};

// A failure of the database's operation rather than of its file: a missing table or column, a
// lock held too long, a read-only or full disk. A file that is not a database, or a damaged one,
// is a plain DatabaseError.
class OperationalError : public DatabaseError {
public:
  using DatabaseError::DatabaseError;
};

class Statement {
public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters count from 1. Text is copied by SQLite.
  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, std::int64_t value);
  // Answers true while a row is available; false once the statement is done.
  bool step();
  // Runs the statement to its end.
  void run();

  std::int64_t column_int64(int column) const;
  // Valid until the next step.
  std::string_view column_text(int column) const;

private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

class Database {
public:
  // Opens or creates the database file (":memory:" gives a private in-memory database) in
  // autocommit mode; a statement waits up to `busy_timeout_ms` for a lock held by another
  // connection before it fails.
  explicit Database(const std::string& path, int busy_timeout_ms = 5000);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs one statement that takes no parameters.
  void exec(std::string_view sql);
  Statement prepare(std::string_view sql) { return Statement(db_, sql); }

private:
  sqlite3* db_ = nullptr;
};

// Throws the error that `code` stands for, with the connection's message.
[[noreturn]] void throw_error(sqlite3* db, int code);

} // namespace core::pe::sqlite
