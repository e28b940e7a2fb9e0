// veldconf: the setup editor for one configuration file.
#include <memory>

#include "setup_state.h"
#include "system.h"

int main(int argc, char** argv) {
    // Before anything is opened, so that no file becomes standard output.
    if (!OpenStandardDescriptors("veldconf")) return kFileNotOpen;
    // The run state holds the file buffer; it lives on the heap, once per run.
    auto state = std::make_unique<SetupState>();
    InstallSignalHandlers(SignalTable::Editor);
    InitConsole(state->Screen, DetectConsoleMode());
    return RunSetup(*state, argc - 1, argv + 1);
}
