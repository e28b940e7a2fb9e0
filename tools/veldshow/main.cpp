// veldshow: shows header files and list files on a UTF-8 terminal, or as a web page.
#include <memory>

#include "command_line.h"
#include "system.h"
#include "temporary_files.h"

int main(int argc, char** argv) {
    // Before anything is opened, so that no file becomes standard output.
    if (!OpenStandardDescriptors("veldshow")) return 1;
    // Ctrl-C and a closed pipe end it like SIGTERM: an unfinished -o file is removed first.
    InstallSignalHandlers(SignalTable::Filter);
    auto output = std::make_unique<ShowOutput>();
    const int code = RunVeldshow(argc - 1, argv + 1, *output);
    // The run's lock goes with the run; the page's file was closed or abandoned by now.
    ReleaseRunLock();
    return code;
}
