// The terminfo database (ncurses' libtinfo), behind three calls so that its
// header's many macros stay out of the rest of the code.
#pragma once

// Loads the entry of `terminalName` (nullptr: $TERM); false when there is none.
bool OpenTerminfo(const char* terminalName);

// A string capability of the loaded entry, or nullptr when it has none.
const char* TerminfoString(const char* capability);

// Frees the loaded entry.
void CloseTerminfo();
