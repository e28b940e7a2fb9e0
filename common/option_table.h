// The options the Linux way, one parser for the three programs. Each program
// declares its options once, in a table: the parser reads the arguments by
// it, --help prints its option lines from it, and a refusal names the
// program and its usage. What is not an option (the DOS arguments, file
// names) is handed back in order for the program to read its own way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class OptionValue : std::uint8_t { None, Required, Optional };

struct OptionSpec {
    int Id = 0;              // the program's own number for the option
    std::string_view Short;  // "-o", or empty
    std::string_view Long;   // "--output"
    OptionValue Value = OptionValue::None;
    std::string_view ValueName;  // "FILE": --output=FILE, -o FILE
    std::string_view Operands;   // what stands after the option in --help: "C Name=value..."
    // The option's text in --help; a line feed goes on in the text's column.
    // Empty for a second name of the option before it: shown on its line.
    std::string_view Help;
    bool Answers = false;    // --help, --version: answered at once, nothing after it is read
    bool FirstOnly = false;  // only as the first argument
};

struct OptionTable {
    std::string_view Program;  // the start of every message: "veldshow"
    std::string_view Usage;    // what a refusal names after its problem
    std::span<const OptionSpec> Options;
    // The usage goes on with the options' names: ", -h, --help, -V, --version".
    bool UsageNamesOptions = false;
};

struct GivenOption {
    int Id = 0;
    std::string_view Name;        // as given: "--colour" for the second name of --color
    const char* Value = nullptr;  // nullptr when none was given
    // How many operands stood before it, so that an option may speak of the
    // operand after it (veldshow's --label of the file that follows).
    std::size_t OperandsBefore = 0;
};

struct CommandLine {
    std::vector<GivenOption> Options;   // in their order
    std::vector<const char*> Operands;  // every other argument, in its order
    int Answer = -1;                    // the Id of the answering option met, or -1
    std::string Problem;                // why the command line is refused; empty when it is not
};

// Reads the arguments (without the program's name) by the table. An
// argument of two or more characters that begins with "-" is an option; "-"
// alone is an operand, and so is everything after "--". A long option takes
// its value as "--name=value" or as the next argument, a short one also
// attached ("-oFILE"). The first answering option, or the first problem (an
// unknown option, a value missing or not taken, an option that must come
// first), ends the reading there.
void ReadCommandLine(const OptionTable& table, int count, const char* const* arguments, CommandLine& line);

// Whether the option was given.
bool HasOption(const CommandLine& line, int id);

// The option lines of --help, from the table: two blanks, the names, and the
// text from a column of its own.
std::string FormatOptionHelp(const OptionTable& table);

// The refusal's line: "program: problem; usage".
std::string RefusalLine(const OptionTable& table, std::string_view problem);

// Writes the refusal's line on standard error. Returns the exit code of a
// wrong command line, 64.
int RefuseCommandLine(const OptionTable& table, std::string_view problem);
