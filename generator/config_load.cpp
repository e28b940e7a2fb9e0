// Loading the configuration record: one record of its own size, read with
// the one record read, which also tells a short file's size for its message.
#include "config_load.h"

#include <cstring>
#include <string>

#include "program_end.h"
#include "shown_text.h"

void LoadConfiguration(GeneratorState& state) {
    // The file lies in the current directory, found in any letter case by
    // the order the setup editor uses too, so both edit and read one file.
    ConfigFileChoice& choice = state.ConfigChoice;
    ChooseConfigFile(state.ConfigFileName.View().substr(kConfigStemLength), choice);
    // A directory that could not be read may hold the file: never reported missing.
    if (choice.Present.ReadError != 0)
        EndWithRunTimeError(state.Screen, kReadPastEnd, "read", state.ConfigFileName.View(),
                            std::strerror(choice.Present.ReadError));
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
    if (record == nullptr) {
        const std::size_t got = cursor.ShortBytes;
        // Error 100 alone does not tell the operator that the file is short.
        const std::string cause = std::string(choice.Path.View()) + " holds " + std::to_string(got) +
                                  (got == 1 ? " byte" : " bytes") + "; a configuration has " +
                                  std::to_string(kListConfigSize) + ".";
        EndWithRunTimeError(state.Screen, kReadPastEnd, "read", choice.Path.View(), {}, cause);
    }
    DecodeListConfig(record, state.Config);
    // Bytes after the first record are never read; a failed close of a file
    // that was only read loses nothing.
    CloseFile(state.ConfigFile);
}
