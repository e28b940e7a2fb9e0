// The one option parser of the three programs, on a table of its own: what
// is an option, how values are taken, what ends the reading, and the help
// lines and the refusal made from the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "option_table.h"

namespace {

// Runs the option parser and the two texts derived from its table on a small table made for the
// purpose. The table has a row for each way of taking a value, a second name for one option, an
// option that must come first and one that ends the reading. Parsed lines are turned into short
// strings such as "1=X | A", so that a case can state ids, values and operands in one literal.
enum : int { kFirst, kValue, kMaybe, kFlag, kSecondName, kAnswer };
// Two rows share the id kFlag: both names are read as 3, and the help joins them into one entry
// with the text of the first row.
constexpr OptionSpec kOptions[] = {
    {kFirst, "", "--first", OptionValue::None, "", "C", "only first", false, true},
    {kValue, "-v", "--value", OptionValue::Required, "FILE", "", "takes FILE", false, false},
    {kMaybe, "", "--maybe", OptionValue::Optional, "WHEN", "", "may take WHEN", false, false},
    {kFlag, "-f", "--flag", OptionValue::None, "", "", "a flag\nover two lines", false, false},
    {kFlag, "", "--other-name-of-the-flag", OptionValue::None, "", "", "", false, false},
    {kAnswer, "-a", "--answer", OptionValue::None, "", "", "answers", true, false},
};
constexpr OptionTable kTable = {"prog", "usage: prog [OPTION]... NAME...", kOptions, false};

// The options read, as "id=value" ("id" without one), and the operands.
std::string Shown(const CommandLine& line) {
    std::string shown;
    for (const GivenOption& option : line.Options) {
        // A null value prints the bare id and an empty one prints "1=", which keeps "--maybe"
        // apart from "--value=".
        shown += std::to_string(option.Id) + (option.Value != nullptr ? "=" + std::string(option.Value) : "") + " ";
    }
    shown += "|";
    for (const char* operand : line.Operands) shown += " " + std::string(operand);
    return shown;
}

}  // namespace

TEST(OptionTable, ReadsOptionsAndOperandsInOrder) {
    struct Case {
        std::vector<const char*> arguments;
        std::string read;  // Shown()
        int answer;
        std::string problem;
    };
    // A required value may be joined or be the next argument, even one that looks like an option:
    // "--value" "-f" gives 1=-f. An optional value is taken only after "=", so the "N" behind
    // "--maybe" stays an operand. A lone "-" and an empty argument are operands too.
    const Case kCases[] = {
        {{"A", "/HEADER", "-", ""}, "| A /HEADER - ", -1, ""},
        {{"--first", "A"}, "0 | A", -1, ""},
        {{"A", "--first"}, "|", -1, "--first must be the first argument"},
        {{"-v", "X", "--value=Y", "-vZ", "--value", "-f"}, "1=X 1=Y 1=Z 1=-f |", -1, ""},
        {{"--value="}, "1= |", -1, ""},
        {{"A", "-v"}, "| A", -1, "option -v needs a value"},
        {{"--maybe", "--maybe=never", "N"}, "2 2=never | N", -1, ""},
        {{"--flag=yes"}, "|", -1, "option --flag takes no value"},
        {{"-fx"}, "|", -1, "unknown option -fx"},
        {{"--other-name-of-the-flag", "-f"}, "3 3 |", -1, ""},
        {{"-x", "--answer"}, "|", -1, "unknown option -x"},
        {{"-5"}, "|", -1, "unknown option -5"},
        // The answer ends the reading: what follows it is not looked at.
        {{"N", "--answer", "--bogus"}, "5 | N", kAnswer, ""},
        // "--" ends the options; a second "--" is then a name.
        {{"-f", "--", "-f", "--answer", "--"}, "3 | -f --answer --", -1, ""},
    };
    for (const Case& c : kCases) {
        CommandLine line;
        ReadCommandLine(kTable, static_cast<int>(c.arguments.size()), c.arguments.data(), line);
        std::string arguments;
        for (const char* argument : c.arguments) arguments += std::string("'") + argument + "' ";
        EXPECT_EQ(line.Problem, c.problem) << arguments;
        EXPECT_EQ(line.Answer, c.answer) << arguments;
        // After a refusal just the problem and the answer are compared; the read text of such a
        // case is not looked at.
        if (c.problem.empty()) {
            EXPECT_EQ(Shown(line), c.read) << arguments;
        }
    }
}

TEST(OptionTable, HelpLinesAndRefusalComeFromTheTable) {
    // Help texts start at column 20. The joined flag names reach beyond it, so their text begins
    // on the next line, and its second line gets the same indent.
    EXPECT_EQ(FormatOptionHelp(kTable),
              "  --first C         only first\n"
              "  -v, --value=FILE  takes FILE\n"
              "  --maybe[=WHEN]    may take WHEN\n"
              "  -f, --flag, --other-name-of-the-flag\n"
              "                    a flag\n"
              "                    over two lines\n"
              "  -a, --answer      answers\n");
    EXPECT_EQ(RefusalLine(kTable, "unknown option -x"), "prog: unknown option -x; usage: prog [OPTION]... NAME...");
    OptionTable naming = kTable;
    naming.UsageNamesOptions = true;
    // Dropping the first four rows leaves the flag's second name and --answer, which keeps the
    // expected list of names short.
    naming.Options = std::span<const OptionSpec>(kOptions).subspan(4);
    EXPECT_EQ(RefusalLine(naming, "wrong"),
              "prog: wrong; usage: prog [OPTION]... NAME..., --other-name-of-the-flag, -a, --answer");
}
