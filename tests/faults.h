// Real faults for tests: a small disk that fills up, folders and files that
// cannot change. Everything is undone when the object goes.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

class Faults {
 public:
  Faults() = default;
  Faults(const Faults&) = delete;
  Faults& operator=(const Faults&) = delete;
  ~Faults() { undo(); }

  // Mounts a tmpfs of this size ("1m") at the folder `at` (made here),
  // writable by everyone and sticky like /tmp. Needs root; false with why()
  // telling what is missing.
  bool mountSmallDisk(const std::string& at, const char* size) {
    if (::geteuid() != 0) return refuse("needs root to mount a small tmpfs for a full disk");
    if (::mkdir(at.c_str(), 0755) != 0 && errno != EEXIST) return refuse("cannot make " + at);
    const std::string options = std::string("size=") + size + ",mode=1777";
    if (::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) != 0)
      return refuse(std::string("cannot mount a tmpfs: ") + std::strerror(errno));
    mounts_.push_back(at);
    return true;
  }

  // chattr +i: nothing in the folder (or the file) can change, not even as root.
  bool makeImmutable(const std::string& path) {
    if (!setImmutable(path, true)) return refuse(std::string("cannot chattr +i: ") + std::strerror(errno));
    immutable_.push_back(path);
    return true;
  }

  // chattr -i on everything made immutable.
  void undoImmutable() {
    for (const std::string& p : immutable_) setImmutable(p, false);
    immutable_.clear();
  }

  void undo() {
    undoImmutable();
    for (const std::string& m : mounts_) ::umount2(m.c_str(), MNT_DETACH);
    mounts_.clear();
  }

  const std::string& why() const { return why_; }

 private:
  static bool setImmutable(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
  }
  bool refuse(const std::string& why) {
    why_ = why;
    return false;
  }

  std::vector<std::string> mounts_;
  std::vector<std::string> immutable_;
  std::string why_;
};
