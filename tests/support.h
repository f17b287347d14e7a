// What the tests (and the window benchmark) share: Shift_JIS literals, the
// bytes of a widget's text, starting the toolkit, finding a labelled button,
// and the raw bytes of files.
#pragma once

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QString>
#include <algorithm>
#include <dirent.h>
#include <set>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "WSCbase.h"
#include "WSDappDev.h"
#include "sjiscodec_qt.h"

namespace support {

// Shift_JIS bytes of a text, as the program holds its texts.
inline std::string sj(const QString& text) {
  std::string out;
  sjis::encode(text, out);
  return out;
}
inline std::string sj(const char* utf8) { return sj(QString::fromUtf8(utf8)); }
// What Shift_JIS bytes read as.
inline QString decoded(const std::string& bytes) { return sjis::decode(bytes.data(), bytes.size()); }

// An object's "labelString", every byte of it.
inline std::string textOf(WSCbase* object) {
  const WSCvariant v = object->getProperty(_WSNlabelString());
  return std::string(v.getString(), v.getLength());
}
inline long numberOf(WSCbase* object, const char* property) { return object->getProperty(property).getLong(); }
inline std::string stringOf(WSCbase* object, const char* property) {
  const WSCvariant v = object->getProperty(property);
  return std::string(v.getString(), v.getLength());
}

// The application device and the QApplication, as the program's main routine starts them.
inline void startToolkit() {
  WSGFdeviceInitialize();
  WSGIappDev()->initialize();
}

// Drags mime over w and drops it at `at`, as a drag from another program
// does; whether the drop was taken.
inline bool dropInto(QWidget* w, QPoint at, const QMimeData& mime) {
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &enter);
  QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &move);
  QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &drop);
  return drop.isAccepted();
}

// The shown push buttons of a window, left to right, and the one with a label.
inline std::vector<QPushButton*> shownButtons(QWidget* w) {
  std::vector<QPushButton*> shown;
  for (QPushButton* b : w->findChildren<QPushButton*>())
    if (!b->isHidden()) shown.push_back(b);
  std::sort(shown.begin(), shown.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
  return shown;
}
inline QPushButton* buttonLabelled(QWidget* w, const char* utf8) {
  for (QPushButton* b : shownButtons(w))
    if (b->text() == QString::fromUtf8(utf8)) return b;
  return nullptr;
}

// A file's bytes as they are on disk, or "<missing>".
inline std::string readBytes(const std::string& path) {
  std::string out;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "<missing>";
  char buf[65536];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return out;
}
inline std::string readBytes(const QString& path) { return readBytes(path.toStdString()); }

// Writes bytes to a file, created or cut to nothing first.
inline bool writeBytes(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return ::close(fd) == 0 && ok;
}
inline bool writeBytes(const QString& path, const std::string& bytes) { return writeBytes(path.toStdString(), bytes); }

// Bytes of memory this process can still get: MemAvailable, or less where the
// container's memory limit (cgroup v2 or v1) leaves less. 0 when unknown.
inline unsigned long long availableMemory() {
  auto number = [](const char* path) -> unsigned long long {
    std::ifstream in(path);
    unsigned long long n = 0;
    return in >> n ? n : ~0ull;  // "max" and missing files: no limit
  };
  unsigned long long available = 0;
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  for (unsigned long long kb = 0; meminfo >> key >> kb; meminfo.ignore(256, '\n'))
    if (key == "MemAvailable:") available = kb * 1024;
  for (auto [limit, used] : {std::pair{"/sys/fs/cgroup/memory.max", "/sys/fs/cgroup/memory.current"},
                             std::pair{"/sys/fs/cgroup/memory/memory.limit_in_bytes",
                                       "/sys/fs/cgroup/memory/memory.usage_in_bytes"}}) {
    const unsigned long long max = number(limit), current = number(used);
    if (max != ~0ull && current != ~0ull) available = std::min(available, max > current ? max - current : 0);
  }
  return available;
}

// Text with each LF written as CR LF, as a text-mode write puts it on disk.
inline std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The names in a folder, without "." and "..".
inline std::set<std::string> namesIn(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d))
      if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.insert(e->d_name);
    ::closedir(d);
  }
  return names;
}

// A fresh folder under /tmp, removed with everything in it at the end.
class TempFolder {
 public:
  explicit TempFolder(const char* prefix) {
    std::string tmpl = std::string("/tmp/") + prefix + "XXXXXX";
    if (::mkdtemp(tmpl.data())) dir_ = tmpl;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  bool made() const { return !dir_.empty(); }
  const std::string& dir() const { return dir_; }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
};

}  // namespace support
