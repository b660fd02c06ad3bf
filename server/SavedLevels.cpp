/*
 * Saves a text under the next free numbered name in a folder so that a reader never sees a
 * half-written file. The text goes to a temporary file first and gets its final name only after it
 * is synced.
 */
#include "SavedLevels.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

#include "Crypto.h"

namespace server {

namespace {

void Fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

void SyncPath(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) Fail("open " + path);
  const int rc = ::fsync(fd);
  ::close(fd);
  if (rc != 0) Fail("fsync " + path);
}

}  // namespace

std::string SaveLevelTable(const std::string& dir, const std::string& text) {
  std::filesystem::create_directories(dir);
  // In the same folder because a hard link cannot cross file systems.
  const std::string temp = dir + "/.saving-" + RandomHex(8);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) Fail("create " + temp);
  size_t done = 0;
  while (done < text.size()) {
    // write may take only part of the text, so done moves on by what was accepted.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      ::unlink(temp.c_str());
      Fail("write " + temp);
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(temp.c_str());
    Fail("sync " + temp);
  }
  // link fails with EEXIST on a taken name, which makes test and claim one step: two savers at
  // once get different numbers. With _1 and _2 present the result is _3; a gap left by a deleted
  // file is filled again.
  for (int n = 1; n < 1000000; ++n) {
    const std::string name = "LevelConfigs_" + std::to_string(n) + ".json";
    if (::link(temp.c_str(), (dir + "/" + name).c_str()) == 0) {
      ::unlink(temp.c_str());
      // Syncing the file does not cover its folder entry; without this the new name could be lost
      // in a crash.
      SyncPath(dir, O_RDONLY | O_DIRECTORY);
      return name;
    }
    if (errno != EEXIST) {
      ::unlink(temp.c_str());
      Fail("link " + name);
    }
  }
  ::unlink(temp.c_str());
  throw std::runtime_error("no free name for a saved level table");
}

}  // namespace server
