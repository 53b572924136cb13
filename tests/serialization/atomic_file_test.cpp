/*
 * Checks that saving a file by replacement is all or nothing: a successful save leaves just the
 * new content, and a failed one raises std::system_error while the old content stays readable. Two
 * failures are provoked for real, by a folder in the temporary file's place and by a lowered file
 * size limit; the third comes from a FileSystem whose flush reports an error. Every test starts
 * from a folder emptied by freshFolder, so leftovers of an earlier run can't decide the result.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <system_error>

#include "platform/serialization/atomic_file.h"

namespace tramzo::serialization {
namespace {

namespace fs = std::filesystem;

// Whatever the folder held is deleted first, so two callers must not share a name while either
// still needs its files.
fs::path freshFolder(const std::string& name) {
  const char* root = std::getenv("TRAMZO_TEST_TMP");
  fs::path folder = fs::path(root ? root : fs::temp_directory_path().string()) / "atomic-file" / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

TEST(AtomicFile, ReplacesTheWholeFileAndLeavesNoTemporary) {
  const auto file = freshFolder("replace") / "data.xml";
  // The first content is much longer than the second: overwriting in place without truncating
  // would leave 99,995 old characters behind "short".
  replace_file_atomically(file, std::string(100000, 'a'));
  replace_file_atomically(file, "short");
  EXPECT_EQ(read_whole_file(file), "short");
  EXPECT_FALSE(fs::exists(temporary_path_for(file)));
}

// Restores a resource limit when the test ends.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG
    rlimit limit = saved_;
    // Only the soft limit is lowered. With the hard limit untouched, an unprivileged process may
    // still raise the soft one again in the destructor.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit goes back before the handler does; the other way round, a large write in between
    // could meet the default SIGXFSZ action, which ends the process.
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit saved_{};
  void (*previousHandler_)(int) = nullptr;
};

// The machine's file system whose storage reports an error when a file is flushed to it.
class FlushFails : public FileSystem {
 public:
  int sync_file(int) override {
    errno = EIO;
    return -1;
  }
};

TEST(AtomicFile, AFailedWriteRaisesAndKeepsTheOldFile) {
  struct Case {
    const char* name;
    bool temporaryNameTaken;  // a folder where the temporary file should go: cannot create
    rlim_t sizeLimit;         // non-zero: storage runs out after this many bytes
    bool flushFails;
    int error;                // what the raised error carries
  };
  const Case cases[] = {
      {"temporary-taken", true, 0, false, EISDIR},
      {"storage-full", false, 64 * 1024, false, EFBIG},
      {"flush-fails", false, 0, true, EIO},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = freshFolder(c.name) / "data.xml";
    const std::string old = "<Data>old session</Data>";
    replace_file_atomically(file, old);
    if (c.temporaryNameTaken) fs::create_directory(temporary_path_for(file));

    // 1,048,576 bytes, sixteen times the 65,536 allowed in the storage-full case, so that write
    // fails part of the way through.
    const std::string bigger(1 << 20, 'x');
    try {
      // Declared inside the try block so that unwinding lifts the limit before the catch block and
      // the checks below run.
      std::optional<FileSizeLimit> limit;
      if (c.sizeLimit) limit.emplace(c.sizeLimit);
      FlushFails flushFails;
      replace_file_atomically(file, bigger, c.flushFails ? flushFails : FileSystem::machine());
      ADD_FAILURE() << "the save reported success";
    } catch (const std::system_error& error) {
      EXPECT_NE(std::string(error.what()).find("data.xml.tmp"), std::string::npos) << error.what();
      EXPECT_EQ(error.code().value(), c.error) << error.what();
    }
    EXPECT_EQ(read_whole_file(file), old);
    // In the temporary-taken case the test's own folder stands at that path, so nothing is claimed
    // about it there.
    if (!c.temporaryNameTaken) {
      EXPECT_FALSE(fs::exists(temporary_path_for(file)));
    }
  }
}

TEST(AtomicFile, ReadingAMissingFileRaises) {
  EXPECT_THROW(read_whole_file(freshFolder("missing") / "none.xml"), std::system_error);
}

}  // namespace
}  // namespace tramzo::serialization
