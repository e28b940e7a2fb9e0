// veldshow's command line and one whole run: the named files one after the
// other, on the terminal or as one web page.
#pragma once

#include "show_output.h"

// veldshow [OPTION]... FILE... Returns the exit code: 0 shown (or the help or
// the version shown), 1 a file could not be opened or read or the output
// could not be written, 64 a wrong command line.
int RunVeldshow(int argumentCount, const char* const* arguments, ShowOutput& output);
