// The generator's run from the command line to the exit code.
#include "generator_state.h"

#include "area_scan.h"
#include "config_load.h"
#include "dos_path.h"
#include "file_base.h"
#include "program_end.h"
#include "run_report.h"
#include "startup.h"
#include "temporary_files.h"

int RunGenerator(GeneratorState& state, int argumentCount, const char* const* arguments) {
    CommandLine line;
    ReadGeneratorCommandLine(argumentCount, arguments, line);
    if (const int answered = AnswerGeneratorCommandLine(line); answered >= 0) return answered;
    state.Screen.Quiet = IsQuietRun(line);

    int code = 0;
    bool done = false;
    // Directories are read afresh by each run, and once.
    UseDirectoryCache(state.Directories.get());
    WantNames(kFileBaseNames, kFileBaseNameCount);
    // On a terminal the screen goes out in frames, not after every text:
    // after start-up, with each area's progress line, with each line of a
    // list shown on the screen, and at the end.
    state.Screen.HoldFrames = true;
    try {
        StartUp(state, static_cast<int>(line.Operands.size()), line.Operands.data(), argumentCount == 0);
        // The banner, while the configuration and the file base are opened.
        EndFrame(state.Screen);
        if (!state.HeadersOnly) LoadConfiguration(state);
        EnableRunOutputs(state);
        // A complete list without a file name goes to stdout; a log or pipe
        // then gets the list alone, and the screen goes to standard error.
        ReleaseOutput(state.Screen, !state.HeadersOnly && state.Config.OutputList.Empty());
        RunAreaScan(state);
        done = true;
        // Every output is written; a header kept for another account is
        // still a refusal that the exit code tells.
        EndProgram(state.Screen, state.Outputs.Headers.KeptOthers ? kAccessDenied : 0);
    } catch (const ProgramEnd& end) {
        code = end.Code;
    }
    // A run that did not get to its end leaves every output it had not
    // completed as it was before the run: no temporary file stays behind.
    AbandonOutputs(state.Outputs);
    ReleaseRunLock();
    UseDirectoryCache(nullptr);
    // A quiet run shows its screen only when it did not do its work: a
    // failure, Ctrl-C, help, nothing to do, or no configuration file.
    EndQuiet(state.Screen, !(done && code == 0));
    // After the screen, so that the lines stand apart from it on a terminal;
    // also under --quiet, since they tell of a mistaken command line or setting.
    for (const std::string& notice : state.Notices) WriteErrorLine(notice);
    if (done && code == 0) {
        const std::string warning = NothingListedWarning(state);
        if (!warning.empty()) WriteErrorLine(warning);
    }
    const std::string notice = ConfigChoiceNotice("veldorin", state.ConfigChoice);
    if (!notice.empty()) WriteErrorLine(notice);
    return code;
}
