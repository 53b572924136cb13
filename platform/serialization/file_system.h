#pragma once
// The system calls a safe save is made of, behind one interface, so that a test can make one
// step fail the way a full disk or a failing storage device does.

#include <sys/types.h>

#include <cstddef>

namespace tramzo::serialization {

// Every call behaves as its POSIX namesake (open, write, fsync, close, rename, unlink): it
// returns -1 and sets errno when it fails.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual int open_file(const char* path, int flags, mode_t mode);
  virtual ssize_t write_file(int fd, const void* data, std::size_t size);
  virtual int sync_file(int fd);
  virtual int close_file(int fd);
  virtual int rename_file(const char* from, const char* to);
  virtual int remove_file(const char* path);

  // The machine's own file system.
  static FileSystem& machine();
};

}  // namespace tramzo::serialization
