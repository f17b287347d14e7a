/*
 * Turns image names into pixmaps. WSQloadImage expands each "$(WSDIR)" in a Shift_JIS path with
 * the environment variable, turns backslashes into slashes, and loads the file. When the file is
 * missing or fails to load, it falls back to the built-in XPM image with the same base name.
 * WSQappIcon joins a 32-pixel and a 16-pixel pixmap into one icon.
 */
#include <QFileInfo>
#include <cstdlib>
#include <string>

#include "images_qt.h"
#include "sjiscodec_qt.h"

#include "appicon16.xpm.h"
#include "appicon32.xpm.h"
#include "bi13.xpm.h"
#include "bi23.xpm.h"
#include "pcreate.xpm.h"
#include "pload.xpm.h"
#include "psave.xpm.h"

QPixmap WSQbuiltinImage(const QString& baseName) {
  static const struct {
    const char* name;
    const char* const* xpm;
  } kImages[] = {
      {"pcreate", pcreate_xpm}, {"pload", pload_xpm}, {"psave", psave_xpm},
      {"bi13", bi13_xpm},       {"bi23", bi23_xpm},
  };
  for (const auto& image : kImages)
    if (baseName.compare(QLatin1String(image.name), Qt::CaseInsensitive) == 0) return QPixmap(image.xpm);
  return QPixmap();
}

QPixmap WSQloadImage(const char* path) {
  if (!path || !*path) return QPixmap();
  // The program's parts of the path are Shift_JIS; the folder from the
  // environment is in the file system's encoding.
  static const std::string kToken = "$(WSDIR)";
  const char* env = std::getenv("WSDIR");
  // When WSDIR is unset, each token expands to nothing.
  const QString wsdir = env ? QString::fromLocal8Bit(env) : QString();
  const std::string bytes(path);
  QString file;
  size_t start = 0;
  // Example: "$(WSDIR)\img\bi13.xpm" with WSDIR unset becomes "/img/bi13.xpm"; if no such file
  // exists, its base name "bi13" picks the built-in image.
  for (;;) {
    const size_t at = bytes.find(kToken, start);
    const size_t end = at == std::string::npos ? bytes.size() : at;
    file += sjis::decode(bytes.data() + start, end - start);
    if (at == std::string::npos) break;
    file += wsdir;
    start = at + kToken.size();
  }
  file.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QFileInfo info(file);
  if (info.isFile()) {
    QPixmap pixmap;
    if (pixmap.load(info.filePath())) return pixmap;
  }
  // This is also reached when the file exists but cannot be read as an image.
  return WSQbuiltinImage(info.completeBaseName());
}

QIcon WSQappIcon() {
  QIcon icon;
  icon.addPixmap(QPixmap(appicon32_xpm));
  icon.addPixmap(QPixmap(appicon16_xpm));
  return icon;
}
