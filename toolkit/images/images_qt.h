// Built-in images and image files.
#pragma once
#include <QIcon>
#include <QPixmap>
#include <QString>

// The built-in image of that base name ("pcreate", "pload", "psave", "bi13",
// "bi23"), or a null pixmap.
QPixmap WSQbuiltinImage(const QString& baseName);
// The image a "labelPixmap" path names: "$(WSDIR)" expanded from the
// environment, the file if it exists and loads, else the built-in image of
// the same base name, else a null pixmap.
QPixmap WSQloadImage(const char* path);
// The application's icon, 32 and 16 pixels.
QIcon WSQappIcon();
