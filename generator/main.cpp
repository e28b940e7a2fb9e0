// veldorin: publishes a BBS's file base as text listings.
#include <memory>

#include "generator_state.h"

int main(int argc, char** argv) {
    // Before anything is opened, so that no file becomes standard output.
    if (!OpenStandardDescriptors("veldorin")) return kFileNotOpen;
    // The run state holds the file buffers; it lives on the heap, once per run.
    auto state = std::make_unique<GeneratorState>();
    InitConsole(state->Screen, DetectConsoleMode());
    state->Screen.GrayAsTerminalDefault = true;
    // Until the configuration tells where the complete list goes, plain screen
    // lines wait, so that stdout can carry the list alone.
    state->Screen.HoldOutput = state->Screen.Mode == ConsoleMode::Plain;
    InstallSignalHandlers();
    return RunGenerator(*state, argc - 1, argv + 1);
}
