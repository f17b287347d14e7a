// Built-in image "pload": an opening folder, for Open (tool bar, 20x18).
#pragma once

// XPM image data for the built-in "pload" picture, which WSQbuiltinImage turns into a QPixmap. The
// first string gives width, height, colour count and characters per pixel, the next strings map
// each character to a colour, and each string after them is one pixel row.
static const char* const pload_xpm[] = {
    "20 18 7 1",
    "  c None",
    ". c #504010",
    "o c #d8a830",
    "y c #f8d860",
    "h c #fff0a8",
    "+ c #ffffff",
    "g c #9898a0",
    "                    ",
    "   ....             ",
    "  .oooo.            ",
    " .oooooo......      ",
    " .oogggggggggo.     ",
    " .oog+++++++go.     ",
    " .oog+ggggg+go.     ",
    " .oog+++++++go.     ",
    " .oog+ggggg+go.     ",
    " .oog...............",
    " .oo.hhhhhhhhhhhhh. ",
    " .oo.yyyyyyyyyyyyy. ",
    " .o.yyyyyyyyyyyyy.  ",
    " ..yyyyyyyyyyyyy.   ",
    " ..yyyyyyyyyyyyy.   ",
    " ...............    ",
    "                    ",
    "                    "
};
