// Reading the options by a program's table, and the texts made from it.
#include "option_table.h"

#include "program_end.h"
#include "system.h"

namespace {

// Matches arguments against a table of option entries, and builds the help text and the refusal
// message from that same table. ReadCommandLine goes from left to right, looks names up through
// FindOption and FindAttached, and appends what it finds to the caller's CommandLine. It stops at
// the first problem or answering option, so the caller has to look at Problem and Answer before
// relying on the lists. Option names and values point into the argument strings, which must
// outlive the CommandLine.
constexpr std::size_t kWidestNamesBeside = 20;  // wider names put their text on the next line

const OptionSpec* FindOption(const OptionTable& table, std::string_view name) {
    // An entry without a short or long name holds an empty view there, which an empty name would
    // match.
    if (name.empty()) return nullptr;
    for (const OptionSpec& option : table.Options)
        if (name == option.Long || name == option.Short) return &option;
    return nullptr;
}

// A short option that takes a value, with the value attached: "-oFILE".
const OptionSpec* FindAttached(const OptionTable& table, std::string_view argument) {
    // "-o" alone has nothing attached, and a second "-" marks a long option. "-oFILE" is looked up
    // as "-o"; when that entry does not require a value the result is nullptr, and the argument is
    // refused as unknown.
    if (argument.size() <= 2 || argument[1] == '-') return nullptr;
    const OptionSpec* option = FindOption(table, argument.substr(0, 2));
    return option != nullptr && option->Value == OptionValue::Required ? option : nullptr;
}

// The names of one entry as --help shows them: "-o, --output=FILE".
std::string NamesOf(const OptionSpec& option) {
    std::string names(option.Short);
    if (!option.Long.empty()) {
        if (!names.empty()) names += ", ";
        names += option.Long;
    }
    if (option.Value == OptionValue::Required) names += "=" + std::string(option.ValueName);
    if (option.Value == OptionValue::Optional) names += "[=" + std::string(option.ValueName) + "]";
    if (!option.Operands.empty()) names += " " + std::string(option.Operands);
    return names;
}

}  // namespace

void ReadCommandLine(const OptionTable& table, int count, const char* const* arguments, CommandLine& line) {
    bool optionsEnded = false;
    for (int i = 0; i < count; ++i) {
        const std::string_view argument = arguments[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            line.Operands.push_back(arguments[i]);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        std::string_view name = argument;
        const char* value = nullptr;
        const OptionSpec* option = FindOption(table, argument);
        // The first "=" splits, so "--name=a=b" gives the value "a=b". "--name=" gives an empty
        // value that still counts as given, since only nullptr means none.
        if (option == nullptr && argument.starts_with("--") && argument.find('=') != std::string_view::npos) {
            name = argument.substr(0, argument.find('='));
            value = arguments[i] + name.size() + 1;
            option = FindOption(table, name);
        } else if (option == nullptr && (option = FindAttached(table, argument)) != nullptr) {
            name = argument.substr(0, 2);
            value = arguments[i] + 2;
        }
        if (option == nullptr) {
            line.Problem = "unknown option " + std::string(argument);
            return;
        }
        // The index counts operands too, so one operand before the option is enough to refuse it.
        if (option->FirstOnly && i != 0) {
            line.Problem = std::string(name) + " must be the first argument";
            return;
        }
        if (option->Value == OptionValue::None && value != nullptr) {
            line.Problem = "option " + std::string(name) + " takes no value";
            return;
        }
        // The next argument is taken whatever it looks like, even "--" or another option's name.
        // An optional value is never looked for there and stays nullptr.
        if (option->Value == OptionValue::Required && value == nullptr) {
            if (i + 1 == count) {
                line.Problem = "option " + std::string(name) + " needs a value";
                return;
            }
            value = arguments[++i];
        }
        line.Options.push_back(GivenOption{option->Id, name, value, line.Operands.size()});
        if (option->Answers) {
            line.Answer = option->Id;
            return;
        }
    }
}

bool HasOption(const CommandLine& line, int id) {
    for (const GivenOption& given : line.Options)
        if (given.Id == id) return true;
    return false;
}

std::string FormatOptionHelp(const OptionTable& table) {
    // Each entry with its second names, as one line of names.
    std::vector<std::string> names;
    std::vector<std::string_view> texts;
    for (std::size_t i = 0; i < table.Options.size(); ++i) {
        const OptionSpec& option = table.Options[i];
        // No text is pushed for a second name, which keeps names and texts in step by index. A
        // filled names list also means i is at least 1, so i - 1 is valid.
        if (option.Help.empty() && !names.empty() && table.Options[i - 1].Id == option.Id) {
            names.back() += ", " + NamesOf(option);
            continue;
        }
        names.push_back(NamesOf(option));
        texts.push_back(option.Help);
    }
    // With "-o, --output=FILE" (17 characters) as the widest, texts start at column 21; "-h,
    // --help" (10) is followed by 9 blanks to reach it.
    std::size_t widest = 0;
    for (const std::string& entry : names)
        if (entry.size() <= kWidestNamesBeside && entry.size() > widest) widest = entry.size();
    const std::string indent(2 + widest + 2, ' ');

    std::string help;
    for (std::size_t i = 0; i < names.size(); ++i) {
        help += "  " + names[i];
        // Only names over the limit are longer than widest, so the padding below cannot go under
        // zero.
        if (names[i].size() > widest) {
            help += "\n" + indent;
        } else {
            help.append(widest + 2 - names[i].size(), ' ');
        }
        for (char c : texts[i]) {
            help += c;
            if (c == '\n') help += indent;
        }
        help += '\n';
    }
    return help;
}

std::string RefusalLine(const OptionTable& table, std::string_view problem) {
    std::string message(table.Program);
    message += ": ";
    message += problem;
    message += "; ";
    message += table.Usage;
    if (table.UsageNamesOptions) {
        for (const OptionSpec& option : table.Options) {
            for (std::string_view name : {option.Short, option.Long})
                if (!name.empty()) message += ", " + std::string(name);
        }
    }
    return message;
}

// Only reports and hands back the code; ending the run is left to the caller.
int RefuseCommandLine(const OptionTable& table, std::string_view problem) {
    WriteErrorLine(RefusalLine(table, problem));
    return kWrongCommandLine;
}
