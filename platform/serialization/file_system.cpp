/*
 * Forwards each operation to the system or C library call behind it, leaving the result and errno
 * as they are, and supplies the shared instance that saving uses by default.
 */
#include "platform/serialization/file_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace tramzo::serialization {

int FileSystem::open_file(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

ssize_t FileSystem::write_file(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }

int FileSystem::sync_file(int fd) { return ::fsync(fd); }

int FileSystem::close_file(int fd) { return ::close(fd); }

int FileSystem::rename_file(const char* from, const char* to) { return std::rename(from, to); }

int FileSystem::remove_file(const char* path) { return ::unlink(path); }

FileSystem& FileSystem::machine() {
  // Built on first use, once even if several threads arrive together.
  static FileSystem files;
  return files;
}

}  // namespace tramzo::serialization
