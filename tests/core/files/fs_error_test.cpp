/*
 * Builds each filesystem error and checks the text that what() gives, then the name and parent
 * fields. Names and parents are put into fixed sentences, and an error made from a File takes its
 * name from the file but its parent only from the caller.
 */
#include "core/files/fs_error.h"

#include "core/files/file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using tscommon::Path;

TEST(FsErrorTest, FillsNameAndParent) {
  const Path parent("/music/old");
  // Each maker returns its error by value as a plain FSError, which slices a derived one, so the
  // finished message has to live in the base part.
  struct Case {
    std::function<core::FSError()> make;
    std::string message;
  };
  const Case cases[] = {
      {[&] { return core::FSError("a.mp3", parent); },
       "An error has occurred on 'a.mp3' in '/music/old'"},
      {[&] { return core::AlreadyExistsError("a.mp3", parent); },
       "'a.mp3' already exists in '/music/old'"},
      {[&] { return core::InvalidPath("/no/where"); }, "'/no/where' is invalid."},
      {[&] { return core::InvalidDestinationError("dest"); },
       "'dest' is an invalid destination for this operation."},
      {[&] { return core::OperationError("a.mp3"); }, "Operation on 'a.mp3' failed."},
      // A placeholder inside the subject is not filled again.
      {[&] { return core::AlreadyExistsError("{parent}", parent); },
       "'{parent}' already exists in '/music/old'"},
      {[&] { return core::FSError("x"); }, "An error has occurred on 'x' in ''"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(std::string(c.make().what()), c.message);
}

TEST(FsErrorTest, NamesAFileByItsName) {
  core::File file(Path("/music/old/a.mp3"));
  core::OperationError error(file);
  EXPECT_EQ(error.name(), "a.mp3");
  EXPECT_EQ(error.parent(), "");
  EXPECT_EQ(std::string(error.what()), "Operation on 'a.mp3' failed.");

  // The parent is the folder passed in, "/dest", not the "/music/old" the file lies in.
  core::AlreadyExistsError exists(file, Path("/dest"));
  EXPECT_EQ(exists.parent(), "/dest");
  EXPECT_EQ(std::string(exists.what()), "'a.mp3' already exists in '/dest'");
  // Every error of the family is caught as an FSError.
  EXPECT_THROW(throw exists, core::FSError);
}

} // namespace
