// The setup editor's driver: command line, loading with defaults, the
// conversion between the record and the form's texts, and saving.
#pragma once

#include <string_view>

#include "setup_state.h"

// ConfigFileName for the configuration named on the command line: the stem
// and the argument's first character.
void NameConfigFile(SetupState& state, std::string_view argument);

// Fills state.Config from the configuration file, or with the defaults when
// the file cannot be read or holds fewer than 269 bytes. Reports nothing and
// never creates the file; returns 0 when the file was read, otherwise why
// the defaults were applied: the open's or read's error code (2 for a
// missing file), or 100 for a short file or a directory that cannot be read.
// A file that exists but cannot be read for another reason than its
// shortness (or whose directory cannot be listed) sets state.ConfigUnreadable.
int LoadConfig(SetupState& state);

// Why the configuration file could not be read, for the messages.
const char* ConfigUnreadableReason(const SetupState& state);

// The record's fields as the nine texts of the form.
void FillFieldTexts(SetupState& state);

// The nine texts back into the record; numbers through ParseNumber, field 9
// cut to the seven characters of AreaNumbers.
void StoreFieldTexts(SetupState& state);

// Clears the screen, stores the texts, writes the file and shows the closing
// lines. A failure ends the run with the run-time error report; an existing
// file is then left as it was. Does not return.
[[noreturn]] void SaveConfig(SetupState& state);

// Writes state.Config to the configuration file: to a new file that replaces
// the old one only when it is complete. A failure ends the run with the
// run-time error report, the old file left as it was.
void WriteConfigFile(SetupState& state);

// The two closing lines, then exit code 0. Does not return.
[[noreturn]] void ShowClosingLines(SetupState& state);

// Runs the form on the configuration named by `configuration` (nullptr: none
// was given, the usage is shown) and returns the exit code.
int RunSetupForm(SetupState& state, const char* configuration);
