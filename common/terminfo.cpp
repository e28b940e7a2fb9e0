// Terminfo look-ups through libtinfo.
#include "terminfo.h"

#include <unistd.h>

#include <curses.h>
#include <term.h>

bool OpenTerminfo(const char* terminalName) {
    int status = 0;
    // With a status to fill, setupterm reports a missing entry instead of exiting.
    return setupterm(const_cast<char*>(terminalName), STDOUT_FILENO, &status) == OK && status == 1;
}

const char* TerminfoString(const char* capability) {
    const char* value = tigetstr(const_cast<char*>(capability));
    // (char*)-1 marks a name that is not a string capability.
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return nullptr;
    return value;
}

void CloseTerminfo() {
    // Deleting the current entry also clears cur_term.
    if (cur_term != nullptr) del_curterm(cur_term);
}
