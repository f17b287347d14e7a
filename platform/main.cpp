// The process entry: hands the command line to the program's WinMain.
#include <string>

#include "winmain.h"

int main(int argc, char** argv) {
  WPignoreBrokenPipes();
  WPsetArgs(argc, argv);
  // The command line after the program's name, as Windows passes it.
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  return WinMain(nullptr, nullptr, commandLine.data(), SW_SHOWNORMAL);
}
