// The setup editor's run state: what the program keeps for a whole run.
// Each run creates one zeroed SetupState, so tests run the logic in-process.
#pragma once

#include <memory>

#include "console.h"
#include "dos_path.h"
#include "dos_file.h"
#include "keyboard.h"
#include "list_config.h"
#include "text.h"

// The form's fields, numbered from the top as the form shows them.
enum FormField : int {
    kBannerField = 1,
    kOutputListField,
    kNewFilesListField,
    kNewFilesDaysField,
    kTopListField,
    kTopEntriesField,
    kMinSecurityField,
    kFileGroupsField,
    kAreaNumbersField,
};
constexpr int kFieldCount = kAreaNumbersField;
constexpr std::size_t kFieldCapacity = 50;
// AreaNumbers holds 7 characters; every other text of the record holds 50.
constexpr std::size_t kAreaNumbersCapacity = decltype(ListConfig::AreaNumbers)::Capacity;

// How many characters a field's record field holds.
constexpr std::size_t FieldCapacity(int field) {
    return field == kAreaNumbersField ? kAreaNumbersCapacity : kFieldCapacity;
}

// The fields that hold one of the record's numbers, signed 16-bit: -32768 to 32767.
constexpr bool IsNumberField(int field) {
    return field == kNewFilesDaysField || field == kTopEntriesField || field == kMinSecurityField;
}
constexpr long kNumberMagnitude = 32768;  // of the lowest number

struct SetupState {
    Console Screen;
    Keyboard Keys;
    // The directories the run's lookups have read, for this run alone. Its
    // tables are touched only as they are used, not zeroed with the state.
    std::unique_ptr<DirectoryCache> Directories{new DirectoryCache};

    // "Veldorin.Cf" and the first character of the argument.
    Text<12> ConfigFileName;
    // The record as loaded (or defaulted) and as saved; all zero at the start.
    ListConfig Config;
    ConfigFileChoice ConfigChoice;
    DosFile ConfigFile;
    // The file exists (or its directory could not be read) but could not be
    // read: the form warns before saving replaces it, --set and --show refuse.
    bool ConfigUnreadable = false;
    bool Saved = false;  // the configuration file was written whole

    // The nine texts the form edits, numbered 1 to 9 as the form's fields;
    // element 0 is not used.
    Text<kFieldCapacity> FieldText[kFieldCount + 1];
    int CurrentField = 0;
    int ExitKey = 0;
};

// Runs the whole program on the given arguments (without the program name)
// and returns its exit code.
int RunSetup(SetupState& state, int argumentCount, const char* const* arguments);
