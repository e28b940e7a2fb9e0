// Loading the configuration record.
#include "config_load.h"

#include "file_base.h"

#include "program_end.h"
#include "shown_text.h"

void LoadConfiguration(GeneratorState& state) {
    // The file lies in the current directory, found in any letter case by
    // the order the setup editor uses too, so both edit and read one file.
    ConfigFileChoice& choice = state.ConfigChoice;
    ChooseConfigFile(state.ConfigFileName.View().substr(kConfigStemLength), choice);
    // Only read, so opened for reading only: a read-only file is read as well.
    const int openError = choice.Exists ? OpenRegularFile(state.ConfigFile, choice.Path) : kFileNotFound;
    if (openError == kFileNotFound) {
        WriteText(state.Screen, ShownText(state.ConfigFileName.View(), TextCoding::Utf8, TextCoding::Cp437));
        WriteLine(state.Screen, " not found - please run VELDCONF to create a configuration file!");
        EndProgram(state.Screen, 0);
    }
    // Any other failed open (no permission to read, not a regular file)
    // shows at the read, which finds the file not open.
    if (openError == kDosOk) NoteInput(state.Inputs, state.Screen, state.ConfigFile);
    std::uint8_t spare[kListConfigSize];
    RecordCursor cursor;
    int readError = kDosOk;
    const std::uint8_t* record = NextRecord(state.ConfigFile, sizeof spare, spare, cursor, readError);
    if (readError != kDosOk) EndWithFileError(state.Screen, readError, "read", state.ConfigFile);
    if (record == nullptr) EndWithRunTimeError(state.Screen, kReadPastEnd, "read", choice.Path.View());
    DecodeListConfig(record, state.Config);
    // Bytes after the first record are never read; a failed close of a file
    // that was only read loses nothing.
    CloseFile(state.ConfigFile);
}
