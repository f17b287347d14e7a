/*
 * Holds main()'s arguments, falling back to the program name with a null-terminated argv like
 * main's.
 */
#include "winmain.h"

#include <csignal>

namespace {
char g_programName[] = "velquist";
char* g_fallback[] = {g_programName, nullptr};
int g_argc = 1;
char** g_argv = g_fallback;
}  // namespace

void WPsetArgs(int argc, char** argv) {
  // Empty or null arguments keep the previous ones.
  if (argc < 1 || !argv) return;
  g_argc = argc;
  g_argv = argv;
}
int& WPargc() { return g_argc; }
char** WPargv() { return g_argv; }

void WPignoreBrokenPipes() {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
}
