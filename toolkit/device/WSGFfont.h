// Font and mouse-cursor tables. Each table is lines up to a null pointer.
#pragma once

// Line i describes font i: "height,width,escapement,orientation,weight,italic,
// underline,strikeOut,charSet,outPrecision,clipPrecision,quality,pitchAndFamily,face".
// Returns the number of fonts taken.
long WSGFloadFontData(const char* const* lines);
// The description of font n, the toolkit's own where no table gave one.
const char* WSGFfontDescription(int n);

// Each line: a cursor number, blanks, a cursor name ("IDC_ARROW", ...).
// Returns the number of cursors defined.
long WSGFloadMouseCursorData(const char* const* lines);
// The name of cursor n ("IDC_ARROW" by default for 0), or null.
const char* WSGFmouseCursorName(int n);
