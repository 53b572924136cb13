/*
 * Saves a file by filling a temporary sibling and renaming it over the target, and reads files
 * whole. In both, Descriptor owns the open file, so a throw closes it on unwinding, and errors
 * leave as std::system_error through fail. Saving uses the FileSystem passed in; reading opens and
 * closes through the machine's one but calls fstat and read directly.
 */
#include "platform/serialization/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <system_error>

namespace tramzo::serialization {
namespace {

[[noreturn]] void fail(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

// May hold the negative result of a failed open, which the destructor ignores. Not copyable, since
// two owners would close the same number twice.
class Descriptor {
 public:
  Descriptor(FileSystem& files, int fd) : files_(files), fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) files_.close_file(fd_);
  }
  int get() const { return fd_; }
  // Closes now and reports the error close() gives (some file systems report late write
  // failures only there).
  int close() {
    const int result = files_.close_file(fd_);
    // Cleared even when closing failed, so the destructor does not close the number again.
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  FileSystem& files_;
  int fd_;
};

// A write may take fewer bytes than asked: if 4 of 10 are accepted, the next round offers the
// other 6. Empty contents make no call.
void write_all(FileSystem& files, int fd, std::string_view contents, const std::string& name) {
  const char* data = contents.data();
  std::size_t left = contents.size();
  while (left > 0) {
    const ssize_t written = files.write_file(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      fail(errno, "cannot write " + name);
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}

// Makes the rename itself durable; failure here does not undo the save, so it is not raised.
void sync_folder(FileSystem& files, const std::filesystem::path& folder) {
  // A bare file name has an empty parent path, meaning the current folder.
  const int fd = files.open_file(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return;
  files.sync_file(fd);
  files.close_file(fd);
}

}  // namespace

std::filesystem::path temporary_path_for(const std::filesystem::path& path) {
  auto temporary = path;
  // Added after the extension: "save.xml" becomes "save.xml.tmp" in the same folder, because a
  // rename cannot cross file systems.
  temporary += ".tmp";
  return temporary;
}

void replace_file_atomically(const std::filesystem::path& path, std::string_view contents, FileSystem& files) {
  const auto temporary = temporary_path_for(path);
  const std::string name = temporary.string();
  try {
    Descriptor file(files, files.open_file(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (file.get() < 0) fail(errno, "cannot create " + name);
    write_all(files, file.get(), contents, name);
    // The bytes reach the storage before the new name does: a crash leaves one whole file.
    if (files.sync_file(file.get()) != 0) fail(errno, "cannot flush " + name);
    // Closed before the rename, so a late write failure leaves the old file in place.
    if (const int error = file.close(); error != 0) fail(error, "cannot close " + name);
    if (files.rename_file(temporary.c_str(), path.c_str()) != 0)
      fail(errno, "cannot replace " + path.string() + " by " + name);
  } catch (...) {
    // The descriptor is already closed here. The removal's own result is ignored, so the caller
    // gets the first error.
    files.remove_file(temporary.c_str());
    throw;
  }
  sync_folder(files, path.parent_path());
}

std::string read_whole_file(const std::filesystem::path& path) {
  FileSystem& files = FileSystem::machine();
  Descriptor file(files, files.open_file(path.c_str(), O_RDONLY | O_CLOEXEC, 0));
  if (file.get() < 0) fail(errno, "cannot open " + path.string());
  std::string contents;
  struct stat info {};
  // The size is only a hint for reserving; the loop below reads until it gets 0 bytes.
  if (::fstat(file.get(), &info) == 0 && info.st_size > 0) contents.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      fail(errno, "cannot read " + path.string());
    }
    if (got == 0) break;
    contents.append(buffer, static_cast<std::size_t>(got));
  }
  return contents;
}

}  // namespace tramzo::serialization
