// Qt side of the font table.
#pragma once
#include <QFont>

// The Qt font for toolkit font n, with the face matched to an installed one.
QFont WSQfont(int n);
