// The Windows GUI entry point as the program defines it, and the process's
// arguments, which the platform's main() keeps for the toolkit.
#pragma once

typedef void* HINSTANCE;
typedef char* LPSTR;
#define WINAPI
#define SW_SHOWNORMAL 1

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

// argc and argv of main(), kept for the toolkit; a single program name
// until main() sets them.
void WPsetArgs(int argc, char** argv);
int& WPargc();
char** WPargv();

// A write to a pipe or socket whose reader has gone fails with EPIPE instead
// of ending the process with SIGPIPE, as Windows reports it. main() calls it
// first of all.
void WPignoreBrokenPipes();
