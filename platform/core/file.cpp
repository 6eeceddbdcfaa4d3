/*
 * Reads a file whole and replaces one in a single step, using POSIX calls directly. Read and save
 * failures close the descriptor and throw CFileException; FileExists just answers false.
 */
#include "platform/core/file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string ErrnoText(const char* what) { return std::string(what) + " (" + std::strerror(errno) + ")"; }
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw CFileException(path, ErrnoText("cannot open file"));
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw CFileException(path, "not a regular file");
  }
  std::vector<std::uint8_t> out;
  // The size is only a hint for the reservation; the loop reads until read returns 0.
  out.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      throw CFileException(path, ErrnoText("cannot read file"));
    }
    if (n == 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  ::close(fd);
  return out;
}

void SafeSaveFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // The temporary file must share path's folder, because rename cannot cross file systems.
  std::string tmpl = path + ".XXXXXX";
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) throw CFileException(path, ErrnoText("cannot create file"));
  // Keep the permissions of the file being replaced, else the usual ones.
  struct stat st{};
  mode_t mode = 0666;
  if (::stat(path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    // The mask can be read only by setting it, so it is put back at once. With 022 a new file gets
    // 0644 instead of mkstemp's 0600.
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  ::fchmod(fd, mode);
  auto fail = [&](const char* what) {
    // The text is built first, since close and unlink may change errno.
    std::string msg = ErrnoText(what);
    ::close(fd);
    ::unlink(tmpl.c_str());
    throw CFileException(path, msg);
  };
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot write file");
    }
    done += static_cast<std::size_t>(n);
  }
  // Data must reach the disk before the rename, or a crash could leave path naming an incomplete
  // file.
  if (::fsync(fd) != 0) fail("cannot write file");
  // fail is not used here because it would close the descriptor a second time.
  if (::close(fd) != 0) {
    std::string msg = ErrnoText("cannot write file");
    ::unlink(tmpl.c_str());
    throw CFileException(path, msg);
  }
  if (::rename(tmpl.c_str(), path.c_str()) != 0) {
    std::string msg = ErrnoText("cannot replace file");
    ::unlink(tmpl.c_str());
    throw CFileException(path, msg);
  }
}

bool FileExists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
