// The exception by which a run ends: every way out throws it with the exit
// code, and main() catches it and returns the code. Tests run a program's
// logic in-process and catch it the same way; destructors on the way close
// and flush open files. A unit of its own so that the console, which ends a
// run at Ctrl-Break, needs nothing of the run-time error report.
#pragma once

struct ProgramEnd {
    int Code;
};
