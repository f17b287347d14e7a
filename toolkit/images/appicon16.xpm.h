// Built-in image "appicon16": the application icon, a page with two arrows (16x16).
#pragma once

static const char* const appicon16_xpm[] = {
    "16 16 6 1",
    "  c None",
    ". c #303038",
    "+ c #ffffff",
    "- c #d4d8e0",
    "r c #d03020",
    "b c #2050c0",
    " .........      ",
    " .+++++++..     ",
    " .+++++++.-.    ",
    " .+++++++.--.   ",
    " .+++++r+.....  ",
    " .++++++r++++.  ",
    " .+rrrrrrr+++.  ",
    " .++++++r++++.  ",
    " .+++++r+++++.  ",
    " .+++++++++++.  ",
    " .++++b++++++.  ",
    " .+++b+++++++.  ",
    " .++bbbbbbb++.  ",
    " .+++b+++++++.  ",
    " .++++b++++++.  ",
    " .............  "
};
