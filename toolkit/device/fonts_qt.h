// Qt side of the font and cursor tables.
#pragma once
#include <QCursor>
#include <QFont>

// The Qt font for toolkit font n, with the face matched to an installed one.
QFont WSQfont(int n);
// The cursor for toolkit cursor n.
QCursor WSQcursor(int n);
