// Built-in image "psave": a floppy disk, for Save (tool bar, 20x18).
#pragma once

// XPM image data for the built-in "psave" picture, returned by WSQbuiltinImage under that name.
// The header string gives width, height, colour count and characters per pixel, then come the
// colour entries, then one string per pixel row.
static const char* const psave_xpm[] = {
    "20 18 8 1",
    "  c None",
    ". c #102050",
    "# c #2c54a8",
    "d c #1c3c80",
    "+ c #ffffff",
    "- c #9098b0",
    "= c #c8ccd4",
    "m c #707888",
    "                    ",
    "  ...............   ",
    "  .#d++++++++++d#.  ",
    "  .#d++++++++++d#.  ",
    "  .#d+--------+d#.  ",
    "  .#d++++++++++d#.  ",
    "  .#d+--------+d#.  ",
    "  .#d++++++++++d#.  ",
    "  .#d++++++++++d#.  ",
    "  .#dddddddddddd#.  ",
    "  .##############.  ",
    "  .###mmmmmmmm###.  ",
    "  .###m===dd=m###.  ",
    "  .###m===dd=m###.  ",
    "  .###m===dd=m###.  ",
    "  .###mmmmmmmm###.  ",
    "  ................  ",
    "                    "
};
