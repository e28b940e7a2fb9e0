// veldconf: the setup editor for one configuration file.
#include <memory>

#include "setup_state.h"
#include "system.h"

int main(int argc, char** argv) {
    // The run state holds the file buffer; it lives on the heap, once per run.
    auto state = std::make_unique<SetupState>();
    InitConsole(state->Screen, DetectConsoleMode());
    InstallSignalHandlers();
    return RunSetup(*state, argc - 1, argv + 1);
}
