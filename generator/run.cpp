// The generator's run from the command line to the exit code.
#include "generator_state.h"

#include "area_scan.h"
#include "config_load.h"
#include "program_end.h"
#include "startup.h"

int RunGenerator(GeneratorState& state, int argumentCount, const char* const* arguments) {
    int code = 0;
    try {
        StartUp(state, argumentCount, arguments);
        if (!state.HeadersOnly) LoadConfiguration(state);
        EnableOutputs(state);
        // A complete list without a file name goes to stdout; a log or pipe
        // then gets the list alone, and the screen goes to standard error.
        ReleaseOutput(state.Screen, !state.HeadersOnly && state.Config.OutputList.Empty());
        RunAreaScan(state);
        EndProgram(state.Screen, 0);
    } catch (const ProgramEnd& end) {
        code = end.Code;
    }
    // A run that did not get to its end leaves every output it had not
    // completed as it was before the run: no temporary file stays behind.
    AbandonOutputs(state);
    return code;
}
