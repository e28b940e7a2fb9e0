// The configuration as text, for scripts and for a shell: "veldconf --show C"
// prints the nine settings as Name=value lines, "veldconf --set C Name=value..."
// changes them. Neither needs a terminal; both load as the form does, and
// --set saves through the form's save.
#pragma once

#include <string>
#include <string_view>

#include "setup_state.h"

// The record's field names, in its order, numbered as the form's fields;
// element 0 is not used.
extern const std::string_view kConfigFieldNames[kFieldCount + 1];

// The field `name` stands for, matched without regard to case; 0 for none.
int FindConfigField(std::string_view name);

// The form's nine texts as nine lines "Name=value" ended by a line feed,
// in the record's order, the texts in UTF-8.
std::string FormatConfigLines(const SetupState& state);

// Applies one assignment "Name=value" (UTF-8) to the form's texts. False,
// with `problem` saying what is wrong, when the name is unknown, the "="
// missing, or the value one the field cannot hold: a text longer than the
// record field or with a character code page 437 lacks, a number that is
// not decimal or lies outside -32768 to 32767, or a value the field's rule
// refuses (field_rules.h). A bad assignment changes nothing.
bool ApplyAssignment(SetupState& state, std::string_view assignment, std::string& problem);

// Runs "--show C" (`show`) or "--set C Name=value..." on the arguments
// after the command and returns the exit code: 0 done; 64 a wrong command
// line or a bad assignment, nothing written; a failed save's run-time error number.
int RunConfigCommand(SetupState& state, bool show, int argumentCount, const char* const* arguments);
