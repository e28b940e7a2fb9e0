// Running the list generator in-process in a temporary directory, with the
// date of the run fixed, so tests can look at its state and screen.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "generator_state.h"
#include "test_support.h"

struct InProcessRun {
    std::unique_ptr<GeneratorState> State;
    std::string Output;  // what the console sent to standard output
    int ExitCode = -1;
};

// Runs veldorin with `arguments` in `directory` (where the configuration
// lies), EZY set to `ezy`, and Today fixed when given. `prepare` may change
// the fresh state before the run (send the screen elsewhere than Output).
inline InProcessRun RunGeneratorInProcess(const std::string& directory, const std::string& ezy,
                                          std::vector<const char*> arguments,
                                          std::optional<DosDate> today = std::nullopt,
                                          ConsoleMode mode = ConsoleMode::Plain,
                                          const std::function<void(GeneratorState&)>& prepare = {}) {
    InProcessRun run;
    run.State = std::make_unique<GeneratorState>();
    InitConsole(run.State->Screen, mode);
    const ScreenCapture capture(run.Output);
    if (prepare) prepare(*run.State);
    if (today) FixToday(*today);
    setenv("EZY", ezy.c_str(), 1);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(directory);
    run.ExitCode = RunGenerator(*run.State, static_cast<int>(arguments.size()), arguments.data());
    if (today) ReleaseToday();
    std::filesystem::current_path(previous);
    return run;
}

// A screen row as text, trailing blanks dropped.
inline std::string ScreenRow(const Console& console, int row) {
    std::string text;
    for (const Cell& cell : console.Cells[row - 1]) text.push_back(static_cast<char>(cell.Char));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Lines joined with CR LF after each, as the list files end them.
inline std::string CrLfLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}
