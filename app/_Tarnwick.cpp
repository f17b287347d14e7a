// Start-up: registers Velquist with the toolkit before the entry point runs,
// and hands the entry point to the toolkit's main routine.
#include "WSDappDev.h"
#include "WSGFfont.h"
#include "_newwin000.h"
#include "winmain.h"

namespace {

// Fonts 0 to 7, in the fields of a Windows LOGFONT. The face names are UTF-8.
const char* fon[] = {
    u8"12,0,0,0,400,0,0,0,128,3,2,1,50,ＭＳ Ｐゴシック",
    u8"15,0,0,0,400,0,0,0,128,3,2,1,1,ＭＳ ゴシック",
    u8"17,0,0,0,400,0,0,0,128,3,2,1,1,ＭＳ ゴシック",
    u8"19,0,0,0,400,0,0,0,128,3,2,1,1,ＭＳ ゴシック",
    u8"22,0,0,0,400,0,0,0,128,3,2,1,1,ＭＳ ゴシック",
    u8"24,0,0,0,400,0,0,0,128,3,2,1,1,ＭＳ ゴシック",
    u8"26,0,0,0,400,0,0,0,128,3,2,1,1,ＭＳ ゴシック",
    u8"34,0,0,0,400,0,0,0,128,3,2,1,1,ＭＳ ゴシック",
    nullptr,
};

const char* mou[] = {
    "0   IDC_ARROW",
    nullptr,
};

void _font_init_() { WSGFloadFontData(fon); }
void _mouse_init_() { WSGFloadMouseCursorData(mou); }

struct StartUp {
  StartUp() {
    WSGFdeviceInitialize();
    WSGIappDev()->setInitHandler(_font_init_);
    WSGIappDev()->setInitHandler(_mouse_init_);
    WSGIappLocaleSet()->setDefaultEncoding(21);
    WSGIappDev()->setInstanceName("Tarnwick");
    WSGIappDev()->setInitHandler(_create_win_newwin000);
  }
} startUp;

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
  return static_cast<int>(_win_main(instance, previous, commandLine, show));
}
