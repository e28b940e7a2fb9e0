// The configuration as Name=value lines: printing them, and applying
// assignments given on the command line, with what is wrong told for each.
#include "config_text.h"

#include <cstdint>
#include <cstring>

#include "cp437.h"
#include "driver.h"
#include "field_rules.h"
#include "program_end.h"
#include "system.h"
#include "temporary_files.h"

const std::string_view kConfigFieldNames[kFieldCount + 1] = {
    "",           "BannerFile", "OutputList",  "NewFilesList", "NewFilesDays",
    "TopList",    "TopEntries", "MinSecurity", "FileGroups",   "AreaNumbers",
};

namespace {

// A control character of UTF-8 text: C0, DEL and C1.
bool IsControl(long code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

// A UTF-8 value as the CP437 text of `field`, within the record field's capacity.
bool ConvertText(std::string_view value, int field, Text<kFieldCapacity>& text, std::string& problem) {
    const std::size_t capacity = FieldCapacity(field);
    char cp437[kFieldCapacity];
    std::size_t count = 0;
    for (std::size_t at = 0, size = 0; at < value.size(); at += size) {
        const long code = ReadUtf8CodePoint(value, at, size);
        if (code < 0) {
            problem = "the value is not valid UTF-8";
            return false;
        }
        if (IsControl(code)) {
            problem = "the value holds a control character";
            return false;
        }
        const int byte = UnicodeToCp437(static_cast<char32_t>(code));
        if (byte < 0) {
            problem = "code page 437 has no \"" + std::string(value.substr(at, size)) + "\"";
            return false;
        }
        if (count < capacity) cp437[count] = static_cast<char>(byte);
        ++count;
    }
    if (count > capacity) {
        problem = "too long: " + std::to_string(count) + " characters where " + std::string(kConfigFieldNames[field]) +
                  " holds " + std::to_string(capacity);
        return false;
    }
    Assign(text, std::string_view(cp437, count));
    return true;
}

// A decimal number from -32768 to 32767, written in the field's text as the
// form shows a number: the shortest decimal form.
bool ConvertNumber(std::string_view value, Text<kFieldCapacity>& text, std::string& problem) {
    const bool negative = !value.empty() && value[0] == '-';
    const std::string_view digits = value.substr(negative ? 1 : 0);
    long magnitude = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') break;
        // Held just past the range, however many digits follow.
        if (magnitude <= kNumberMagnitude) magnitude = magnitude * 10 + (c - '0');
    }
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        problem = "not a decimal number";
        return false;
    }
    if (magnitude > (negative ? kNumberMagnitude : kNumberMagnitude - 1)) {
        problem = "out of range (-32768 to 32767)";
        return false;
    }
    text.Length = 0;
    AppendDecimal(text, negative ? -magnitude : magnitude);
    return true;
}

void ReportDefaults(const SetupState& state, int loadError) {
    std::string line = "veldconf: ";
    line += state.ConfigChoice.Path.CStr();
    // A file that cannot be read is refused before this (RunConfigCommand).
    line += loadError == kFileNotFound ? " not found" : " is shorter than a configuration (269 bytes)";
    line += "; showing the defaults";
    WriteErrorLine(line);
}

int ShowConfig(SetupState& state, int loadError) {
    if (loadError != kDosOk) ReportDefaults(state, loadError);
    Console& screen = state.Screen;
    WriteStandardOutput(screen, FormatConfigLines(state));
    if (!FlushConsole(screen, true)) {
        const char* reason = screen.OutputError != 0 ? std::strerror(screen.OutputError) : "";
        EndWithRunTimeError(screen, DosErrorFromWrite(screen.OutputError), "write", "standard output", reason);
    }
    return 0;
}

int SetConfig(SetupState& state, int assignmentCount, const char* const* assignments) {
    // Every bad assignment is told before the run ends, so one try finds them all.
    bool applied = true;
    std::string problem;
    for (int i = 0; i < assignmentCount; ++i) {
        if (ApplyAssignment(state, assignments[i], problem)) continue;
        // The line shows the argument's control characters as escapes.
        WriteErrorLine("veldconf: " + std::string(assignments[i]) + ": " + problem);
        applied = false;
    }
    if (!applied) return kWrongCommandLine;
    StoreFieldTexts(state);
    WriteConfigFile(state);
    return 0;
}

}  // namespace

int FindConfigField(std::string_view name) {
    for (int field = 1; field <= kFieldCount; ++field) {
        const std::string_view known = kConfigFieldNames[field];
        bool same = name.size() == known.size();
        for (std::size_t i = 0; same && i < name.size(); ++i) same = UpperAscii(name[i]) == UpperAscii(known[i]);
        if (same) return field;
    }
    return 0;
}

std::string FormatConfigLines(const SetupState& state) {
    std::string lines;
    for (int field = 1; field <= kFieldCount; ++field) {
        lines += kConfigFieldNames[field];
        lines += '=';
        for (char c : state.FieldText[field].View()) {
            char utf8[4];
            lines.append(utf8, Cp437ToUtf8(static_cast<std::uint8_t>(c), utf8));
        }
        lines += '\n';
    }
    return lines;
}

bool ApplyAssignment(SetupState& state, std::string_view assignment, std::string& problem) {
    const std::size_t equals = assignment.find('=');
    if (equals == std::string_view::npos) {
        problem = "no \"=\"; an assignment is Name=value";
        return false;
    }
    const int field = FindConfigField(assignment.substr(0, equals));
    if (field == 0) {
        problem = "no such name; the names are ";
        for (int known = 1; known <= kFieldCount; ++known) {
            if (known > 1) problem += known == kFieldCount ? " and " : ", ";
            problem += kConfigFieldNames[known];
        }
        return false;
    }
    // Converted into a copy, so that a bad value leaves the field as it was.
    Text<kFieldCapacity> text;
    const std::string_view value = assignment.substr(equals + 1);
    if (IsNumberField(field) ? !ConvertNumber(value, text, problem) : !ConvertText(value, field, text, problem))
        return false;
    if (FieldRefusal refusal; RefuseFieldText(field, text.View(), refusal)) {
        problem = std::string(refusal.Problem) + "; allowed: " + std::string(refusal.Allowed);
        return false;
    }
    state.FieldText[field] = text;
    return true;
}

int RunConfigCommand(SetupState& state, bool show, int argumentCount, const char* const* arguments) {
    // The configuration's character, and for --set at least one assignment.
    const bool named = argumentCount >= 1 && arguments[0][0] != 0;
    if (!named || (show ? argumentCount != 1 : argumentCount < 2)) {
        WriteErrorLine(show ? "Usage: veldconf --show C" : "Usage: veldconf --set C Name=value...");
        return kWrongCommandLine;
    }
    int code = 0;
    UseDirectoryCache(state.Directories.get());
    try {
        NameConfigFile(state, arguments[0]);
        const int loadError = LoadConfig(state);
        FillFieldTexts(state);
        if (state.ConfigUnreadable) {
            // Never the defaults shown as if stored, nor saved over the operator's file.
            WriteErrorLine("veldconf: " + std::string(state.ConfigChoice.Path.CStr()) + " cannot be read (" +
                           ConfigUnreadableReason(state) + "); nothing " + (show ? "shown" : "changed"));
            code = loadError;
        } else {
            code = show ? ShowConfig(state, loadError) : SetConfig(state, argumentCount - 1, arguments + 1);
        }
    } catch (const ProgramEnd& end) {
        code = end.Code;
    }
    ReleaseRunLock();
    UseDirectoryCache(nullptr);
    const std::string notice = ConfigChoiceNotice("veldconf", state.ConfigChoice);
    if (!notice.empty()) WriteErrorLine(notice);
    return code;
}
