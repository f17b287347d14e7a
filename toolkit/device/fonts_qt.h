// Qt side of the font table.
#pragma once
#include <QFont>

// The Qt font for toolkit font n, with the face matched to an installed one.
QFont WSQfont(int n);

// Makes font 0 the application's font, so that Qt's own widgets and dialogs
// draw in the program's face too. Does nothing before the application exists.
void WSQapplyApplicationFont();
