// The setup editor's driver: command line, loading with defaults, the
// conversion between the record and the form's texts, and saving.
#pragma once

#include "setup_state.h"

// Fills state.Config from the configuration file, or with the defaults when
// the file cannot be opened for reading and writing or holds fewer than 269
// bytes. Reports nothing; the file is never created here.
void LoadConfig(SetupState& state);

// The record's fields as the nine texts of the form.
void FillFieldTexts(SetupState& state);

// The nine texts back into the record; numbers through ParseNumber, field 9
// cut to the seven characters of AreaNumbers.
void StoreFieldTexts(SetupState& state);

// Clears the screen, stores the texts, writes the file and shows the closing
// lines. A failure ends the run with the run-time error report; an existing
// file is then left as it was. Does not return.
[[noreturn]] void SaveConfig(SetupState& state);

// The two closing lines, then exit code 0. Does not return.
[[noreturn]] void ShowClosingLines(SetupState& state);
