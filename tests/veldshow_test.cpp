// The preview tool: colour codes, code page 437 and line ends, in-process and end to end.
#include <gtest/gtest.h>

#include <memory>

#include "preview.h"
#include "test_support.h"

namespace {

// One colour code of a header file: 0x0B, "b", background digit, foreground digit.
std::string Code(const char* digits) { return std::string("\x0B") + "b" + digits; }

// A header in the form the area header files take, with every colour code they use.
std::string HeaderFixture() {
    return Code("0f") + " ---> This header was produced by: Veldorin v1.20 <---\r\n" +
           Code("09") + Cp437("┌──────┬────┐") + "\r\n" +
           Code("09") + Cp437("│") + Code("0e") + " Area: " + Code("0d") + "Uploads" + Code("09") + Cp437("│") +
           Code("0a") + "Area number: 007" + Code("09") + Cp437("│") + "\r\n" +
           Cp437("│ ") + Code("0a") + "Most popular (" + Code("0f") + "12" + Code("0a") + " times)" + Code("09") +
           Cp437("│") + "\r\n" +
           Cp437("│ ") + Code("0b") + "FILE.ZIP  " + Code("05") + "1024  " + Code("0e") + "Tools" + Code("09") +
           Cp437("│") + "\r\n" +
           Cp437("│ ") + Code("0a") + "Thanks to " + Code("1a") + "Sysop" + Code("0a") + " for it" + Code("09") +
           Cp437("│") + "\r\n" +
           Cp437("│ ") + Code("03") + "Total: 1" + Code("09") + Cp437("│") + "\r\n" +
           Code("09") + Cp437("└─┘") + "\r\n";
}

// The fixture on the terminal. Lines 4 to 7 begin with a bare "│": the light
// blue of the line before is still in effect, as on the BBS.
const std::string kHeaderInColour =
    "\x1b[0;97;40m ---> This header was produced by: Veldorin v1.20 <---\x1b[0m\n"
    "\x1b[0;94;40m┌──────┬────┐\x1b[0m\n"
    "\x1b[0;94;40m│\x1b[0;93;40m Area: \x1b[0;95;40mUploads\x1b[0;94;40m│\x1b[0;92;40mArea number: 007"
    "\x1b[0;94;40m│\x1b[0m\n"
    "\x1b[0;94;40m│ \x1b[0;92;40mMost popular (\x1b[0;97;40m12\x1b[0;92;40m times)\x1b[0;94;40m│\x1b[0m\n"
    "\x1b[0;94;40m│ \x1b[0;96;40mFILE.ZIP  \x1b[0;35;40m1024  \x1b[0;93;40mTools\x1b[0;94;40m│\x1b[0m\n"
    "\x1b[0;94;40m│ \x1b[0;92;40mThanks to \x1b[0;92;44mSysop\x1b[0;92;40m for it\x1b[0;94;40m│\x1b[0m\n"
    "\x1b[0;94;40m│ \x1b[0;36;40mTotal: 1\x1b[0;94;40m│\x1b[0m\n"
    "\x1b[0;94;40m└─┘\x1b[0m\n";

const std::string kHeaderPlain =
    " ---> This header was produced by: Veldorin v1.20 <---\n"
    "┌──────┬────┐\n"
    "│ Area: Uploads│Area number: 007│\n"
    "│ Most popular (12 times)│\n"
    "│ FILE.ZIP  1024  Tools│\n"
    "│ Thanks to Sysop for it│\n"
    "│ Total: 1│\n"
    "└─┘\n";

// UTF-8 code points of a line: its screen columns, every glyph of the code page being one column wide.
std::size_t ScreenColumns(const std::string& utf8) {
    std::size_t columns = 0;
    for (unsigned char c : utf8) columns += (c & 0xC0) != 0x80;
    return columns;
}

struct ShowRun {
    int ExitCode;
    std::string Output;
    std::string Errors;
};

ShowRun RunInProcess(const std::vector<std::string>& arguments) {
    std::vector<const char*> pointers;
    for (const auto& argument : arguments) pointers.push_back(argument.c_str());
    ShowRun run{-1, "", ""};
    auto output = std::make_unique<ShowOutput>();
    output->Capture = &run.Output;
    output->ErrorCapture = &run.Errors;
    run.ExitCode = RunVeldshow(static_cast<int>(pointers.size()), pointers.data(), *output);
    return run;
}

}  // namespace

TEST(VeldshowPreview, HeaderWithEveryColourCode) {
    EXPECT_EQ(RenderPreview(HeaderFixture(), false), kHeaderInColour);
    EXPECT_EQ(RenderPreview(HeaderFixture(), true), kHeaderPlain);
}

TEST(VeldshowPreview, ColourCodeSplitAcrossReadsGivesTheSameOutput) {
    const std::string header = HeaderFixture();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(header.data());
    for (std::size_t split = 0; split <= header.size(); ++split) {
        std::string shown;
        auto output = std::make_unique<ShowOutput>();
        output->Capture = &shown;
        Preview preview;
        PreviewBytes(preview, *output, bytes, split);
        PreviewBytes(preview, *output, bytes + split, header.size() - split);
        FinishPreview(preview, *output);
        FlushOutput(*output);
        ASSERT_EQ(shown, kHeaderInColour) << "split at byte " << split;
    }
}

TEST(VeldshowPreview, PlainAreaLineOfAHeaderIs79ColumnsWithBarsUnderTheBoxCorners) {
    // The area line as the header files hold it: 103 bytes, five colour codes.
    std::string line = Code("09") + Cp437("│") + Code("0e") + " Area: " + Code("0d") + "Uploads";
    line.resize(59, ' ');
    line += Code("09") + Cp437("│") + "      " + Code("0a") + "Area number: 007";
    line.resize(98, ' ');
    line += Code("09") + Cp437("│");
    ASSERT_EQ(line.size(), 103u);
    std::string shown = RenderPreview(line + "\r\n", true);
    ASSERT_EQ(shown.back(), '\n');
    shown.pop_back();
    EXPECT_EQ(ScreenColumns(shown), 79u);
    EXPECT_EQ(shown.find("│"), 0u);
    EXPECT_EQ(ScreenColumns(shown.substr(0, shown.find("│", 1))), 47u);  // the middle bar in column 48
    EXPECT_EQ(shown.substr(shown.size() - 3), "│");
}

TEST(VeldshowPreview, PcPaletteToTerminalColours) {
    struct Case { const char* digits; const char* sgr; };
    // PC colours 0-7 are black, blue, green, cyan, red, magenta, brown, light gray;
    // 8-15 their bright forms. The background's blink bit (digits 8-f) is not shown.
    const Case kCases[] = {
        {"00", "30;40"}, {"01", "34;40"}, {"02", "32;40"}, {"03", "36;40"}, {"04", "31;40"}, {"05", "35;40"},
        {"06", "33;40"}, {"07", "37;40"}, {"08", "90;40"}, {"09", "94;40"}, {"0a", "92;40"}, {"0b", "96;40"},
        {"0c", "91;40"}, {"0d", "95;40"}, {"0e", "93;40"}, {"0f", "97;40"}, {"17", "37;44"}, {"27", "37;42"},
        {"37", "37;46"}, {"47", "37;41"}, {"57", "37;45"}, {"67", "37;43"}, {"77", "37;47"}, {"9f", "97;44"},
        {"f0", "30;47"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(RenderPreview(Code(c.digits) + "X", false), std::string("\x1b[0;") + c.sgr + "mX\x1b[0m")
            << c.digits;
    }
}

TEST(VeldshowPreview, MalformedColourCodesAreShownAsText) {
    struct Case { std::string bytes; std::string colour; std::string plain; };
    // 0x0B shows as the PC's glyph for it, U+2642.
    const Case kCases[] = {
        {"A\x0B", "A♂", "A♂"},                       // cut by the end of the file
        {"A\x0B" "b", "A♂b", "A♂b"},
        {"A\x0B" "b0", "A♂b0", "A♂b0"},
        {"\x0B" "bxy", "♂bxy", "♂bxy"},              // not hexadecimal
        {"\x0B" "b0g", "♂b0g", "♂b0g"},
        {"\x0B" "b0F", "♂b0F", "♂b0F"},              // upper case is not a code
        {"\x0B" "c0f", "♂c0f", "♂c0f"},              // not the letter b
        {"\x0B" "b0\r\nX", "♂b0\nX", "♂b0\nX"},      // cut by a line end
        {"\x0B" "b\x1A" "0f", "♂b", "♂b"},           // cut by Ctrl-Z
        {"\x0B\x0B" "b0fX", "♂\x1b[0;97;40mX\x1b[0m", "♂X"},          // the second 0x0B starts a code
        {"\x0B" "b\x0B" "b0aX", "♂b\x1b[0;92;40mX\x1b[0m", "♂bX"},
        {"\x0B" "b0fX\x0B", "\x1b[0;97;40mX♂\x1b[0m", "X♂"},           // in the colour in effect
        {"\x0B" "b0f", "", ""},                      // a code with no text after it sends nothing
        {"\x0B" "b0f\x0B" "b0e\r\n", "\n", "\n"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(RenderPreview(c.bytes, false), c.colour) << testing::PrintToString(c.bytes);
        EXPECT_EQ(RenderPreview(c.bytes, true), c.plain) << testing::PrintToString(c.bytes);
    }
}

TEST(VeldshowPreview, LineEndsCtrlZAndControlBytes) {
    struct Case { std::string bytes; std::string shown; };
    const Case kCases[] = {
        {"a\r\nb\rc\nd", "a\nb\nc\nd"},
        {"a\r\r\nb", "a\n\nb"},
        {"a\n\rb", "a\n\nb"},
        {"a\x1A" "b\r\n", "a"},                                        // Ctrl-Z ends the text
        {"\x0B" "b0fX\x1A" "Y", "\x1b[0;97;40mX\x1b[0m"},
        {std::string("\x1B[31m\x07\x09\x08", 8), "←[31m•○◘"},            // never a control character
        {std::string("\x00\x7F", 2), " ⌂"},
        {Cp437("│─┌ÇüéßΣ■"), "│─┌ÇüéßΣ■"},
    };
    for (const auto& c : kCases) EXPECT_EQ(RenderPreview(c.bytes, false), c.shown) << testing::PrintToString(c.bytes);
}

TEST(VeldshowCommandLine, ShowsAFileFoundAsADosPathInAnyCase) {
    TempDir dir;
    MakeDirectories(dir / "FileBase/Area1");
    WriteWholeFile(dir / "FileBase/Area1/File001.ASC", HeaderFixture());
    const std::string dosName = dir.Path() + "/filebase\\AREA1\\file001.asc";
    struct Case { std::vector<std::string> arguments; std::string shown; };
    const Case kCases[] = {
        {{dosName}, kHeaderInColour},
        {{"--plain", dosName}, kHeaderPlain},
        {{dosName, "--plain"}, kHeaderPlain},
    };
    for (const auto& c : kCases) {
        const ShowRun run = RunInProcess(c.arguments);
        EXPECT_EQ(run.ExitCode, 0);
        EXPECT_EQ(run.Output, c.shown);
        EXPECT_EQ(run.Errors, "");
    }
}

TEST(VeldshowCommandLine, CodeAcrossTheReadBufferOfALargeFile) {
    TempDir dir;
    const std::string lead(4094, 'x');
    std::string bytes;
    for (int line = 0; line < 30; ++line) bytes += lead + Code("0a") + "Y\r\n";
    WriteWholeFile(dir / "BIG.LST", bytes);
    // The first code straddles the first 4096-byte read; from the second line on
    // the light green is in effect from the line's start.
    std::string want = lead + "\x1b[0;92;40mY\x1b[0m\n";
    for (int line = 1; line < 30; ++line) want += "\x1b[0;92;40m" + lead + "Y\x1b[0m\n";
    const ShowRun run = RunInProcess({dir / "BIG.LST"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_TRUE(run.Output == want) << "output of " << run.Output.size() << " bytes differs";
}

TEST(VeldshowCommandLine, WrongCommandLinesAndUnreadableFiles) {
    TempDir dir;
    WriteWholeFile(dir / "A.ASC", "a\r\n");
    MakeDirectories(dir / "SUB");
    const std::string usage = "Usage: veldshow [--plain] FILE\n";
    struct Case { std::vector<std::string> arguments; int exitCode; std::string errors; };
    const Case kCases[] = {
        {{}, 2, usage},
        {{"--plain"}, 2, usage},
        {{"--colour", dir / "A.ASC"}, 2, "veldshow: unknown option --colour\n" + usage},
        {{dir / "A.ASC", dir / "A.ASC"}, 2, "veldshow: only one file can be shown\n" + usage},
        {{dir / "NOFILE.ASC"}, 1, "veldshow: cannot open " + dir / "NOFILE.ASC" + ": file not found\n"},
        {{dir / "NODIR/A.ASC"}, 1, "veldshow: cannot open " + dir / "NODIR/A.ASC" + ": path not found\n"},
        {{dir / "SUB"}, 1, "veldshow: cannot open " + dir / "SUB" + ": access denied\n"},
    };
    for (const auto& c : kCases) {
        const ShowRun run = RunInProcess(c.arguments);
        EXPECT_EQ(run.ExitCode, c.exitCode) << testing::PrintToString(c.arguments);
        EXPECT_EQ(run.Output, "") << testing::PrintToString(c.arguments);
        EXPECT_EQ(run.Errors, c.errors) << testing::PrintToString(c.arguments);
    }
    const ShowRun help = RunInProcess({"--help"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_EQ(help.Output.rfind(usage, 0), 0u);
    // After "--" a name that starts with "-" is a file.
    WriteWholeFile(dir / "-odd", "odd\r\n");
    const ProgramResult odd = RunProgram(VELDSHOW_EXE, {"--plain", "--", "-odd"}, dir.Path());
    EXPECT_EQ(odd.ExitCode, 0);
    EXPECT_EQ(odd.Output, "odd\n");
}

TEST(VeldshowEndToEnd, ShowsAHeaderAndReportsErrors) {
    TempDir dir;
    WriteWholeFile(dir / "FILE007.ASC", HeaderFixture());
    const ProgramResult shown = RunProgram(VELDSHOW_EXE, {"File007.Asc"}, dir.Path());
    EXPECT_EQ(shown.ExitCode, 0);
    EXPECT_EQ(shown.Output, kHeaderInColour);
    EXPECT_EQ(shown.Errors, "");

    const ProgramResult missing = RunProgram(VELDSHOW_EXE, {"FILE008.ASC"}, dir.Path());
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_EQ(missing.Output, "");
    EXPECT_EQ(missing.Errors, "veldshow: cannot open FILE008.ASC: file not found\n");

    // A full disk behind standard output is an error, not a silent success.
    const ProgramResult full =
        RunProgram("/bin/sh", {"-c", std::string("exec '") + VELDSHOW_EXE + "' FILE007.ASC >/dev/full"}, dir.Path());
    EXPECT_EQ(full.ExitCode, 1);
    EXPECT_EQ(full.Errors, "veldshow: cannot write to standard output\n");
}
