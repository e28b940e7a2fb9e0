// The preview tool: colour codes, code page 437 and line ends, on the terminal
// and in the web page; its command line, in-process and end to end.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sys/stat.h>

#include "command_line.h"
#include "dos_file.h"
#include "preview.h"
#include "test_support.h"

namespace {

// One colour code of a header file: 0x0B, "b", background digit, foreground digit.
std::string Code(const char* digits) { return std::string("\x0B") + "b" + digits; }

// A header in the form the area header files take, with every colour code they use.
std::string HeaderFixture() {
    // Box characters go through Cp437 so that the fixture holds one byte for each, as a file in
    // code page 437 does. "1a" is the one code here with a background other than black.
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

// The same lines without the codes: each four-byte code vanishes, box characters become UTF-8, and
// CR LF becomes LF.
const std::string kHeaderPlain =
    " ---> This header was produced by: Veldorin v1.20 <---\n"
    "┌──────┬────┐\n"
    "│ Area: Uploads│Area number: 007│\n"
    "│ Most popular (12 times)│\n"
    "│ FILE.ZIP  1024  Tools│\n"
    "│ Thanks to Sysop for it│\n"
    "│ Total: 1│\n"
    "└─┘\n";

// The fixture as the page's text: a span per colour, closed before every line end.
const std::string kHeaderInHtml =
    "<span class=\"ff b0\"> ---&gt; This header was produced by: Veldorin v1.20 &lt;---</span>\n"
    "<span class=\"f9 b0\">┌──────┬────┐</span>\n"
    "<span class=\"f9 b0\">│</span><span class=\"fe b0\"> Area: </span><span class=\"fd b0\">Uploads</span>"
    "<span class=\"f9 b0\">│</span><span class=\"fa b0\">Area number: 007</span><span class=\"f9 b0\">│</span>\n"
    "<span class=\"f9 b0\">│ </span><span class=\"fa b0\">Most popular (</span><span class=\"ff b0\">12</span>"
    "<span class=\"fa b0\"> times)</span><span class=\"f9 b0\">│</span>\n"
    "<span class=\"f9 b0\">│ </span><span class=\"fb b0\">FILE.ZIP  </span><span class=\"f5 b0\">1024  </span>"
    "<span class=\"fe b0\">Tools</span><span class=\"f9 b0\">│</span>\n"
    "<span class=\"f9 b0\">│ </span><span class=\"fa b0\">Thanks to </span><span class=\"fa b1\">Sysop</span>"
    "<span class=\"fa b0\"> for it</span><span class=\"f9 b0\">│</span>\n"
    "<span class=\"f9 b0\">│ </span><span class=\"f3 b0\">Total: 1</span><span class=\"f9 b0\">│</span>\n"
    "<span class=\"f9 b0\">└─┘</span>\n";

// UTF-8 code points of a line: its screen columns, every glyph of the code page being one column wide.
std::size_t ScreenColumns(const std::string& utf8) {
    std::size_t columns = 0;
    // Bytes of the form 10xxxxxx continue a character and are not counted: "│" is E2 94 82, of
    // which E2 alone counts, so it is one column.
    for (unsigned char c : utf8) columns += (c & 0xC0) != 0x80;
    return columns;
}

struct ShowRun {
    int ExitCode;
    std::string Output;
    std::string Errors;
};

// Calls the tool's entry function inside the test process, so paths are relative to the directory
// of the tests and faults set by a test take effect. The end-to-end tests start the built program
// instead.
ShowRun RunInProcess(const std::vector<std::string>& arguments) {
    std::vector<const char*> pointers;
    // The pointers borrow the strings of `arguments`, which outlive the call. No program name
    // comes first: element 0 is already an argument.
    for (const auto& argument : arguments) pointers.push_back(argument.c_str());
    ShowRun run{-1, "", ""};
    auto output = std::make_unique<ShowOutput>();
    // Both captures point into `run`, which is declared before `output` and therefore outlives it.
    output->Capture = &run.Output;
    output->ErrorCapture = &run.Errors;
    run.ExitCode = RunVeldshow(static_cast<int>(pointers.size()), pointers.data(), *output);
    return run;
}

}  // namespace

// One set of bytes in all three styles, so a difference between the wanted texts comes from the
// style alone.
TEST(VeldshowPreview, HeaderWithEveryColourCode) {
    EXPECT_EQ(RenderPreview(HeaderFixture(), ShowStyle::Colour), kHeaderInColour);
    EXPECT_EQ(RenderPreview(HeaderFixture(), ShowStyle::Plain), kHeaderPlain);
    EXPECT_EQ(RenderPreview(HeaderFixture(), ShowStyle::Html), kHeaderInHtml);
}

TEST(VeldshowPreview, ColourCodeSplitAcrossReadsGivesTheSameOutput) {
    const std::string header = HeaderFixture();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(header.data());
    struct Case { ShowStyle style; const std::string& shown; };
    const Case kCases[] = {{ShowStyle::Colour, kHeaderInColour}, {ShowStyle::Html, kHeaderInHtml}};
    for (const auto& c : kCases) {
        // Both ends are included: split 0 gives an empty first part, and a split at the full size
        // an empty second one. In between, each code of the fixture is cut after its first, second
        // and third byte.
        for (std::size_t split = 0; split <= header.size(); ++split) {
            std::string shown;
            auto output = std::make_unique<ShowOutput>();
            output->Capture = &shown;
            // A new preview for each split, since it carries the colour and any half-read code
            // from one PreviewBytes call to the next.
            Preview preview;
            preview.Style = c.style;
            PreviewBytes(preview, *output, bytes, split);
            PreviewBytes(preview, *output, bytes + split, header.size() - split);
            // The preview is finished and the output flushed before `shown` is compared; both must
            // come after the last bytes.
            FinishPreview(preview, *output);
            FlushOutput(*output);
            // ASSERT stops at the first bad split; a single fault could otherwise report a failure
            // for nearly every position.
            ASSERT_EQ(shown, c.shown) << "split at byte " << split;
        }
    }
}

TEST(VeldshowPreview, PlainAreaLineOfAHeaderIs79ColumnsWithBarsUnderTheBoxCorners) {
    // The area line as the header files hold it: 103 bytes, five colour codes.
    std::string line = Code("09") + Cp437("│") + Code("0e") + " Area: " + Code("0d") + "Uploads";
    // Pads by bytes, not columns: the 59 bytes hold three codes of four bytes, so 47 columns come
    // before the middle bar.
    line.resize(59, ' ');
    line += Code("09") + Cp437("│") + "      " + Code("0a") + "Area number: 007";
    // Five codes stand in these 98 bytes, which leaves 78 columns, and the last bar lands in
    // column 79.
    line.resize(98, ' ');
    line += Code("09") + Cp437("│");
    // Guards the fixture itself: six codes take 24 of the 103 bytes, and 79 glyphs remain.
    ASSERT_EQ(line.size(), 103u);
    std::string shown = RenderPreview(line + "\r\n", ShowStyle::Plain);
    ASSERT_EQ(shown.back(), '\n');
    // The line end is no column, so it goes before the count.
    shown.pop_back();
    EXPECT_EQ(ScreenColumns(shown), 79u);
    EXPECT_EQ(shown.find("│"), 0u);
    // The search starts at byte 1, behind the first byte of the opening bar, and so finds the
    // middle one. The part before it includes the opening bar.
    EXPECT_EQ(ScreenColumns(shown.substr(0, shown.find("│", 1))), 47u);  // the middle bar in column 48
    // The bar is three bytes long in UTF-8, hence the last three bytes.
    EXPECT_EQ(shown.substr(shown.size() - 3), "│");
}

TEST(VeldshowPreview, PcPaletteToTerminalColoursAndPageClasses) {
    // `digits` is background then foreground, while `sgr` and `classes` name the foreground first:
    // "17" is light gray on blue, "37;44" and "f7 b1".
    struct Case { const char* digits; const char* sgr; const char* classes; };
    // PC colours 0-7 are black, blue, green, cyan, red, magenta, brown, light gray;
    // 8-15 their bright forms. The background's blink bit (digits 8-f) is not shown.
    const Case kCases[] = {
        {"00", "30;40", "f0 b0"}, {"01", "34;40", "f1 b0"}, {"02", "32;40", "f2 b0"}, {"03", "36;40", "f3 b0"},
        {"04", "31;40", "f4 b0"}, {"05", "35;40", "f5 b0"}, {"06", "33;40", "f6 b0"}, {"07", "37;40", "f7 b0"},
        {"08", "90;40", "f8 b0"}, {"09", "94;40", "f9 b0"}, {"0a", "92;40", "fa b0"}, {"0b", "96;40", "fb b0"},
        {"0c", "91;40", "fc b0"}, {"0d", "95;40", "fd b0"}, {"0e", "93;40", "fe b0"}, {"0f", "97;40", "ff b0"},
        {"17", "37;44", "f7 b1"}, {"27", "37;42", "f7 b2"}, {"37", "37;46", "f7 b3"}, {"47", "37;41", "f7 b4"},
        {"57", "37;45", "f7 b5"}, {"67", "37;43", "f7 b6"}, {"77", "37;47", "f7 b7"}, {"9f", "97;44", "ff b1"},
        {"f0", "30;47", "f0 b7"},
    };
    // The PC counts blue as 1 and red as 4, the terminal red as 1 and blue as 4, so colour 1
    // becomes 34 and colour 4 becomes 31. Bright colours start at 90. For the background three
    // bits count: 9 is shown as 1, giving 44, and f as 7, giving 47.
    for (const auto& c : kCases) {
        // The "X" is needed, because a code with no text after it sends nothing.
        EXPECT_EQ(RenderPreview(Code(c.digits) + "X", ShowStyle::Colour), std::string("\x1b[0;") + c.sgr + "mX\x1b[0m")
            << c.digits;
        EXPECT_EQ(RenderPreview(Code(c.digits) + "X", ShowStyle::Html),
                  std::string("<span class=\"") + c.classes + "\">X</span>")
            << c.digits;
    }
}

TEST(VeldshowPreview, MalformedColourCodesAreShownAsText) {
    // In these literals "\x0B" stands apart from the letters that follow. A hex escape takes in
    // all hex digits after it, so "\x0Bb0f" would be one escape and not four characters.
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
    // A malformed code leaves the colour alone and loses no byte: what was held back appears as
    // text. Where a new 0x0B cuts a code short, that byte may start a valid one, so "b" and the
    // glyph are shown and the colour then changes.
    for (const auto& c : kCases) {
        EXPECT_EQ(RenderPreview(c.bytes, ShowStyle::Colour), c.colour) << testing::PrintToString(c.bytes);
        EXPECT_EQ(RenderPreview(c.bytes, ShowStyle::Plain), c.plain) << testing::PrintToString(c.bytes);
    }
}

TEST(VeldshowPreview, LineEndsCtrlZAndControlBytes) {
    struct Case { std::string bytes; std::string shown; };
    // CR LF is one line end, and a CR or LF by itself is one too. "a\r\r\nb" is thus CR and then
    // CR LF, two line ends, and "a\n\rb" is LF and then CR, also two. Strings with a given length
    // hold bytes such as zero, at which a plain literal would end.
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
    // Text before the first colour code gets no escape sequence even in the colour style, which is
    // why most of the wanted texts are bare.
    for (const auto& c : kCases) EXPECT_EQ(RenderPreview(c.bytes, ShowStyle::Colour), c.shown) << testing::PrintToString(c.bytes);
}

TEST(VeldshowPreview, PageTextIsEscapedWithASpanPerColour) {
    struct Case { std::string bytes; std::string html; };
    // An entity in the input is text like any other, so "&amp;" becomes "&amp;amp;". A span closes
    // before a line end and opens again with the next text, so the blank line between X and Y has
    // none. Byte 0xFF is the no-break space of the code page, U+00A0.
    const Case kCases[] = {
        {"<script>&amp;\"'</script>", "&lt;script&gt;&amp;amp;&quot;&#39;&lt;/script&gt;"},
        {"\x0B" "b0f<\x0B" "b0e>", "<span class=\"ff b0\">&lt;</span><span class=\"fe b0\">&gt;</span>"},
        {"\x0B" "b0fX\x0B" "b0fY", "<span class=\"ff b0\">XY</span>"},   // the same colour again: one span
        {"\x0B" "b1aX\r\n\r\nY", "<span class=\"fa b1\">X</span>\n\n<span class=\"fa b1\">Y</span>"},
        {"\x0B" "bxy&\x0B" "b0F\x0B", "♂bxy&amp;♂b0F♂"},                // malformed codes are glyphs
        {"\x0B" "b0fX\x0B" "b0", "<span class=\"ff b0\">X♂b0</span>"},
        {"\x0B" "b0f\x0B" "b0e\r\n", "\n"},                                // no text, no span
        {std::string("\x00\x1B[31m\x7F\xFF", 8), " ←[31m⌂\u00A0"},         // never a control character
        {"a\r\nb\x1A<c>", "a\nb"},                                       // Ctrl-Z ends the text
    };
    for (const auto& c : kCases) EXPECT_EQ(RenderPreview(c.bytes, ShowStyle::Html), c.html) << testing::PrintToString(c.bytes);
}

TEST(VeldshowCommandLine, ShowsAFileFoundAsADosPathInAnyCase) {
    TempDir dir;
    MakeDirectories(dir / "FileBase/Area1");
    // The name on disk differs from the one asked for in the case of all three parts, and the
    // request also mixes both kinds of slash.
    WriteWholeFile(dir / "FileBase/Area1/File001.ASC", HeaderFixture());
    const std::string dosName = dir.Path() + "/filebase\\AREA1\\file001.asc";
    struct Case { std::vector<std::string> arguments; std::string shown; };
    // Captured output is no terminal: colours only when asked for.
    const Case kCases[] = {
        {{dosName}, kHeaderPlain},
        {{"--color=always", dosName}, kHeaderInColour},
        {{"--colour=always", dosName}, kHeaderInColour},
        {{"--color", dosName}, kHeaderInColour},
        {{"--color=auto", dosName}, kHeaderPlain},
        {{"--color=always", "--plain", dosName}, kHeaderPlain},
        {{"--plain", dosName, "--color=always"}, kHeaderInColour},
        {{"--color=always", dosName, "--color=never"}, kHeaderPlain},
    };
    // The last colour option wins: "--plain" followed by "--color=always" gives colours, and the
    // other way round gives none. "--color" without a value means always.
    for (const auto& c : kCases) {
        const ShowRun run = RunInProcess(c.arguments);
        EXPECT_EQ(run.ExitCode, 0) << testing::PrintToString(c.arguments);
        EXPECT_EQ(run.Output, c.shown) << testing::PrintToString(c.arguments);
        // Finding the file under another spelling is no cause for a warning.
        EXPECT_EQ(run.Errors, "") << testing::PrintToString(c.arguments);
    }
}

TEST(VeldshowCommandLine, FilesInTurnWithTheColourCarriedOn) {
    TempDir dir;
    // Ends with yellow still set. The first line of B.LST has no code of its own, so it shows
    // whether the colour carries over.
    WriteWholeFile(dir / "A.ASC", Code("0e") + "Yellow\r\n");
    // Has no line end at its close, so the next file goes on in the same line: "X" and "Yellow"
    // become "XYellow".
    WriteWholeFile(dir / "B.LST", "plain line\r\n" + Code("1a") + "X");
    // Stops in the middle of a code. Its three bytes must come out as text before the next file
    // starts, and not join with that file's first bytes.
    WriteWholeFile(dir / "CUT.ASC", "Q\x0B" "b0");
    WriteWholeFile(dir / "Z.ASC", "a\x1A" "hidden\r\n");
    struct Case { std::vector<std::string> arguments; std::string shown; };
    const Case kCases[] = {
        {{"--color=always", dir / "A.ASC", dir / "B.LST"},
         "\x1b[0;93;40mYellow\x1b[0m\n\x1b[0;93;40mplain line\x1b[0m\n\x1b[0;92;44mX\x1b[0m"},
        {{"--plain", dir / "B.LST", dir / "A.ASC"}, "plain line\nXYellow\n"},
        // A colour code never runs from one file into the next; nor does a Ctrl-Z end the files after it.
        {{"--plain", dir / "CUT.ASC", dir / "B.LST"}, "Q♂b0plain line\nX"},
        {{"--plain", dir / "Z.ASC", dir / "A.ASC", dir / "A.ASC"}, "aYellow\nYellow\n"},
    };
    for (const auto& c : kCases) {
        const ShowRun run = RunInProcess(c.arguments);
        EXPECT_EQ(run.ExitCode, 0) << testing::PrintToString(c.arguments);
        EXPECT_EQ(run.Output, c.shown) << testing::PrintToString(c.arguments);
    }
}

TEST(VeldshowCommandLine, CodeAcrossTheReadBufferOfALargeFile) {
    TempDir dir;
    // The code starts at byte 4094, so 0x0B and "b" are the last two bytes of a 4096-byte block
    // and the digits open the next.
    const std::string lead(4094, 'x');
    std::string bytes;
    // A line is 4101 bytes long, 4094 + 4 + 1 + 2, five more than a block, so the codes fall at a
    // different place in their block on each line.
    for (int line = 0; line < 30; ++line) bytes += lead + Code("0a") + "Y\r\n";
    WriteWholeFile(dir / "BIG.LST", bytes);
    // The first code straddles the first 4096-byte read; from the second line on
    // the light green is in effect from the line's start.
    std::string want = lead + "\x1b[0;92;40mY\x1b[0m\n";
    // In the first line the colour starts at Y. The later ones begin in green already, and the
    // same code again causes no new sequence before their Y.
    for (int line = 1; line < 30; ++line) want += "\x1b[0;92;40m" + lead + "Y\x1b[0m\n";
    const ShowRun run = RunInProcess({"--color=always", dir / "BIG.LST"});
    EXPECT_EQ(run.ExitCode, 0);
    // A plain comparison, because EXPECT_EQ would print both texts, each over 120,000 bytes long,
    // on a failure.
    EXPECT_TRUE(run.Output == want) << "output of " << run.Output.size() << " bytes differs";
}

TEST(VeldshowCommandLine, WrongCommandLinesAndUnreadableFiles) {
    TempDir dir;
    WriteWholeFile(dir / "A.ASC", "a\r\n");
    MakeDirectories(dir / "SUB");
    ASSERT_EQ(mkfifo((dir / "FIFO").c_str(), 0600), 0);
    const std::string usage = "Usage: veldshow [OPTION]... FILE...\n";
    // A wrong command line is one line: what is wrong, then the usage.
    const std::string refused = "; usage: veldshow [OPTION]... FILE...\n";
    struct Case { std::vector<std::string> arguments; int exitCode; std::string shown; std::string errors; };
    const Case kCases[] = {
        {{}, 64, "", usage},
        {{"--plain"}, 64, "", usage},
        {{"--bogus", dir / "A.ASC"}, 64, "", "veldshow: unknown option --bogus" + refused},
        {{"-x", dir / "A.ASC"}, 64, "", "veldshow: unknown option -x" + refused},
        {{"--colour=sometimes", dir / "A.ASC"}, 64, "",
         "veldshow: --colour takes auto, always or never, not 'sometimes'" + refused},
        {{"--color=", dir / "A.ASC"}, 64, "", "veldshow: --color takes auto, always or never, not ''" + refused},
        {{"--plain=yes", dir / "A.ASC"}, 64, "", "veldshow: option --plain takes no value" + refused},
        {{dir / "A.ASC", "-o"}, 64, "", "veldshow: option -o needs a value" + refused},
        {{"--html", dir / "A.ASC", "--title"}, 64, "", "veldshow: option --title needs a value" + refused},
        {{"--title", "T", dir / "A.ASC"}, 64, "", "veldshow: --title needs --html" + refused},
        {{"--label", "L", dir / "A.ASC"}, 64, "", "veldshow: --label needs --html" + refused},
        {{"--html", dir / "A.ASC", "--label=L"}, 64, "", "veldshow: --label needs a FILE after it" + refused},
        {{dir / "NOFILE.ASC"}, 1, "", "veldshow: cannot open " + dir / "NOFILE.ASC" + ": file not found\n"},
        {{dir / "NODIR/A.ASC"}, 1, "", "veldshow: cannot open " + dir / "NODIR/A.ASC" + ": path not found\n"},
        {{dir / "SUB"}, 1, "", "veldshow: cannot show " + dir / "SUB" + ": it is a directory\n"},
        {{"/dev/null"}, 1, "", "veldshow: cannot show /dev/null: it is a character device\n"},
        // A named pipe is refused without waiting for a writer.
        {{dir / "FIFO"}, 1, "", "veldshow: cannot show " + dir / "FIFO" + ": it is a named pipe\n"},
        // The files before the one that fails stay shown; the ones after it are not read.
        {{dir / "A.ASC", dir / "SUB", dir / "A.ASC"}, 1, "a\n",
         "veldshow: cannot show " + dir / "SUB" + ": it is a directory\n"},
    };
    for (const auto& c : kCases) {
        const ShowRun run = RunInProcess(c.arguments);
        EXPECT_EQ(run.ExitCode, c.exitCode) << testing::PrintToString(c.arguments);
        EXPECT_EQ(run.Output, c.shown) << testing::PrintToString(c.arguments);
        EXPECT_EQ(run.Errors, c.errors) << testing::PrintToString(c.arguments);
    }
    // After "--" a name that starts with "-" is a file.
    WriteWholeFile(dir / "-odd", "odd\r\n");
    const ProgramResult odd = RunProgram(VELDSHOW_EXE, {"--plain", "--", "-odd"}, dir.Path());
    EXPECT_EQ(odd.ExitCode, 0);
    EXPECT_EQ(odd.Output, "odd\n");
}

// An output that is one of the inputs, under any name, is refused before
// anything is written: the page would replace the file it shows.
TEST(VeldshowCommandLine, OutputThatIsAnInputIsRefused) {
    TempDir dir;
    const std::string header = Code("0e") + "A\r\n";
    WriteWholeFile(dir / "A.ASC", header);
    WriteWholeFile(dir / "B.ASC", "b\r\n");
    ASSERT_EQ(symlink("A.ASC", (dir / "LINK.ASC").c_str()), 0);
    ASSERT_EQ(link((dir / "A.ASC").c_str(), (dir / "HARD.ASC").c_str()), 0);
    const std::string refused = "; usage: veldshow [OPTION]... FILE...\n";
    struct Case { std::vector<std::string> arguments; std::string errors; };
    const Case kCases[] = {
        {{"-o", dir / "A.ASC", dir / "A.ASC"}, "the output " + dir / "A.ASC" + " is also the input " + dir / "A.ASC"},
        {{"--html", "-o", dir / "A.ASC", dir / "B.ASC", dir / "LINK.ASC"},
         "the output " + dir / "A.ASC" + " is also the input " + dir / "LINK.ASC"},
        {{"--output=" + dir / "HARD.ASC", dir / "A.ASC"},
         "the output " + dir / "HARD.ASC" + " is also the input " + dir / "A.ASC"},
        // Found in another letter case, as a DOS path is.
        {{"-o", dir / "a.asc", dir / "A.ASC"}, "the output " + dir / "a.asc" + " is also the input " + dir / "A.ASC"},
    };
    for (const auto& c : kCases) {
        const ShowRun run = RunInProcess(c.arguments);
        EXPECT_EQ(run.ExitCode, 64) << testing::PrintToString(c.arguments);
        EXPECT_EQ(run.Output, "") << testing::PrintToString(c.arguments);
        EXPECT_EQ(run.Errors, "veldshow: " + c.errors + refused) << testing::PrintToString(c.arguments);
        EXPECT_EQ(ReadWholeFile(dir / "A.ASC"), header) << testing::PrintToString(c.arguments);
        EXPECT_EQ(ListDirectory(dir.Path()), (std::vector<std::string>{"A.ASC", "B.ASC", "HARD.ASC", "LINK.ASC"}));
    }
    // Standard input counts as an input too.
    const std::string veldshow = std::string("'") + VELDSHOW_EXE + "'";
    const ProgramResult piped = RunProgram("/bin/sh", {"-c", veldshow + " -o A.ASC - < A.ASC"}, dir.Path());
    EXPECT_EQ(piped.ExitCode, 64);
    EXPECT_EQ(piped.Errors, "veldshow: the output A.ASC is also the input standard input" + refused);
    EXPECT_EQ(ReadWholeFile(dir / "A.ASC"), header);
    // Another file is written as usual.
    EXPECT_EQ(RunInProcess({"-o", dir / "B.ASC", dir / "A.ASC"}).ExitCode, 0);
    EXPECT_EQ(ReadWholeFile(dir / "B.ASC"), "A\n");
}

TEST(VeldshowEndToEnd, RunsThroughPipes) {
    TempDir dir;
    WriteWholeFile(dir / "FILE007.ASC", HeaderFixture());
    MakeDirectories(dir / "Area1");
    const std::string plainTitle = " ---> This header was produced by: Veldorin v1.20 <---";
    const std::string colourTitle = "\x1b[0;97;40m" + plainTitle + "\x1b[0m";
    struct Case {
        std::vector<std::string> arguments;
        EnvironmentChanges environment;
        int exitCode;
        std::string firstLine;       // of standard output
        std::string firstErrorLine;  // of standard error
    };
    const Case kCases[] = {
        {{"File007.Asc"}, {}, 0, plainTitle, ""},  // a pipe gets no colours
        {{"--color=always", "FILE007.ASC"}, {}, 0, colourTitle, ""},
        {{"--color=always", "FILE007.ASC"}, {{"NO_COLOR", "1"}, {"TERM", "dumb"}}, 0, colourTitle, ""},
        {{"--colour", "FILE007.ASC"}, {}, 0, colourTitle, ""},
        {{"--color=never", "FILE007.ASC"}, {}, 0, plainTitle, ""},
        {{"-h"}, {}, 0, "Usage: veldshow [OPTION]... FILE...", ""},
        {{"--help"}, {{"TERM", std::nullopt}}, 0, "Usage: veldshow [OPTION]... FILE...", ""},
        {{"-V"}, {}, 0, "veldshow 1.20", ""},
        {{"--version"}, {}, 0, "veldshow 1.20", ""},
        {{"Area1"}, {}, 1, "", "veldshow: cannot show Area1: it is a directory"},
        {{"FILE008.ASC"}, {}, 1, "", "veldshow: cannot open FILE008.ASC: file not found"},
        {{"--html", "FILE008.ASC"}, {}, 1, "<!DOCTYPE html>", "veldshow: cannot open FILE008.ASC: file not found"},
        {{"--bogus", "FILE007.ASC"}, {}, 64, "", "veldshow: unknown option --bogus; usage: veldshow [OPTION]... FILE..."},
    };
    for (const auto& c : kCases) {
        const ProgramResult run = RunProgram(VELDSHOW_EXE, c.arguments, dir.Path(), c.environment);
        EXPECT_EQ(run.ExitCode, c.exitCode) << testing::PrintToString(c.arguments);
        EXPECT_EQ(run.Output.substr(0, run.Output.find('\n')), c.firstLine) << testing::PrintToString(c.arguments);
        EXPECT_EQ(run.Errors.substr(0, run.Errors.find('\n')), c.firstErrorLine) << testing::PrintToString(c.arguments);
    }
    const ProgramResult version = RunProgram(VELDSHOW_EXE, {"--version"}, dir.Path());
    EXPECT_EQ(version.Output, "veldshow 1.20\n");
}

TEST(VeldshowEndToEnd, StandardInputAsADash) {
    TempDir dir;
    WriteWholeFile(dir / "A.ASC", Code("0e") + "from a file\r\n");
    WriteWholeFile(dir / "piped", Code("0a") + "piped <in>\r\n");
    const std::string veldshow = std::string("'") + VELDSHOW_EXE + "'";
    struct Case { std::string command; std::string shown; };
    const Case kCases[] = {
        {"cat piped | " + veldshow + " --color=always -", "\x1b[0;92;40mpiped <in>\x1b[0m\n"},
        {veldshow + " --plain A.ASC - A.ASC < piped", "from a file\npiped <in>\nfrom a file\n"},
        {veldshow + " --plain -- - < piped", "piped <in>\n"},
    };
    for (const auto& c : kCases) {
        const ProgramResult run = RunProgram("/bin/sh", {"-c", c.command}, dir.Path());
        EXPECT_EQ(run.ExitCode, 0) << c.command;
        EXPECT_EQ(run.Output, c.shown) << c.command;
        EXPECT_EQ(run.Errors, "") << c.command;
    }
    const ProgramResult page = RunProgram("/bin/sh", {"-c", veldshow + " --html - < piped"}, dir.Path());
    EXPECT_EQ(page.ExitCode, 0);
    EXPECT_NE(page.Output.find("<title>Files</title>"), std::string::npos);
    EXPECT_NE(page.Output.find("<h2 id=\"standard-input\">standard input</h2>\n<pre>\n"
                               "<span class=\"fa b0\">piped &lt;in&gt;</span>\n</pre>\n"),
              std::string::npos);
}

TEST(VeldshowEndToEnd, AFullDiskIsAnError) {
    TempDir dir;
    WriteWholeFile(dir / "FILE007.ASC", HeaderFixture());
    // Writing to /dev/full fails with "no space left on device". The preview is far smaller than a
    // disk block, so the failure must be noticed even when it first appears as buffered output is
    // flushed at the end.
    for (const std::string options : {"", "--html"}) {
        const ProgramResult full = RunProgram(
            "/bin/sh", {"-c", std::string("exec '") + VELDSHOW_EXE + "' " + options + " FILE007.ASC >/dev/full"},
            dir.Path());
        // `exec` puts the tool in the place of the shell, so this is its own exit code.
        EXPECT_EQ(full.ExitCode, 1) << options;
        EXPECT_EQ(full.Errors, "veldshow: cannot write to standard output\n") << options;
    }
}

namespace {

// What the page's style sheet gives `property` of the rule for `selector`; empty when no rule gives it.
std::string StyleOf(const std::string& page, const std::string& selector, const std::string& property) {
    const std::size_t sheet = page.find("<style>\n");
    const std::size_t rule = page.find("\n" + selector + " { ", sheet);
    if (sheet == std::string::npos || rule == std::string::npos) return "";
    const std::size_t end = page.find(" }", rule);
    const std::size_t at = page.find(" " + property + ": ", rule);
    if (at == std::string::npos || at > end) return "";
    const std::size_t value = at + property.size() + 3;
    return page.substr(value, page.find(';', value) - value);
}

}  // namespace

// The whole page of one small file: head, headings and text, and what the
// style sheet makes of them for a reader: the BBS's colours on black in a
// monospace font.
TEST(VeldshowPage, ASelfContainedPage) {
    TempDir dir;
    WriteWholeFile(dir / "A.ASC", "\r\n" + Code("0e") + "A&B\r\n");
    const ShowRun run = RunInProcess({"--html", dir / "A.ASC"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Errors, "");
    const std::size_t sheet = run.Output.find("<style>\n"), sheetEnd = run.Output.find("</style>\n");
    ASSERT_NE(sheet, std::string::npos);
    ASSERT_NE(sheetEnd, std::string::npos);
    EXPECT_EQ(run.Output.substr(0, sheet + 8) + run.Output.substr(sheetEnd),
              "<!DOCTYPE html>\n"
              "<html lang=\"en\">\n"
              "<head>\n"
              "<meta charset=\"utf-8\">\n"
              "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
              "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
              "<meta name=\"generator\" content=\"veldshow 1.20\">\n"
              "<title>Files</title>\n"
              "<style>\n"
              "</style>\n"
              "</head>\n"
              "<body>\n"
              "<h1>Files</h1>\n"
              "<h2 id=\"a.asc\">A.ASC</h2>\n"
              "<pre>\n"
              "\n"
              "<span class=\"fe b0\">A&amp;B</span>\n"
              "</pre>\n"
              "</body>\n"
              "</html>\n");
    // Text without a colour code in the BBS's light grey on black; headings brighter.
    EXPECT_EQ(StyleOf(run.Output, "body", "background"), "#000000");
    EXPECT_EQ(StyleOf(run.Output, "body", "color"), "#aaaaaa");
    EXPECT_EQ(StyleOf(run.Output, "h1, h2", "color"), "#dddddd");
    // The columns line up: a monospace font, whatever the reader has, of one
    // size; a long line scrolls rather than wraps. The headings stand out by size.
    EXPECT_TRUE(StyleOf(run.Output, "body, pre", "font-family").ends_with(", monospace"));
    EXPECT_EQ(StyleOf(run.Output, "body, pre", "font-size"), "16px");
    EXPECT_EQ(StyleOf(run.Output, "body, pre", "line-height"), "normal");
    EXPECT_EQ(StyleOf(run.Output, "pre", "overflow-x"), "auto");
    EXPECT_EQ(StyleOf(run.Output, "h1", "font-size"), "1.5em");
    EXPECT_EQ(StyleOf(run.Output, "h2", "font-size"), "1.1em");
    EXPECT_EQ(StyleOf(run.Output, "body", "margin"), "1em");
    // The contents list's links stand out from the text.
    EXPECT_EQ(StyleOf(run.Output, "a", "color"), "#55ffff");
    // Each attribute's classes give the sixteen colours of the text and the eight of the background.
    const char* const kPalette[] = {"#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa",
                                    "#aa5500", "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff",
                                    "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};
    for (int colour = 0; colour < 16; ++colour) {
        const std::string digit(1, "0123456789abcdef"[colour]);
        EXPECT_EQ(StyleOf(run.Output, ".f" + digit, "color"), kPalette[colour]) << digit;
        if (colour < 8) {
            EXPECT_EQ(StyleOf(run.Output, ".b" + digit, "background"), kPalette[colour]) << digit;
        }
    }
}

TEST(VeldshowPage, TitleAndNamesAreEscapedText) {
    TempDir dir;
    WriteWholeFile(dir / "a<b>&'c'.ASC", "x\r\n");
    WriteWholeFile(dir / "B.ASC", "y\r\n");
    struct Case { std::string title; std::string shown; };
    // What is not well-formed UTF-8, and control characters, show as U+FFFD.
    const Case kCases[] = {
        {"Files & \"more\" <b>", "Files &amp; &quot;more&quot; &lt;b&gt;"},
        {"caf\xC3\xA9 \xE2\x94\x80 \xF0\x9F\x98\x80", "café ─ 😀"},
        {"a\xFF" "b\xC3" "c\xED\xA0\x80" "d", "a\uFFFDb\uFFFDc\uFFFD\uFFFD\uFFFDd"},
        {"tab\there\x1B[1m\x7F", "tab\uFFFDhere\uFFFD[1m\uFFFD"},
        {"", ""},
    };
    for (const auto& c : kCases) {
        const ProgramResult run = RunProgram(VELDSHOW_EXE, {"--html", "--title", c.title, "a<b>&'c'.ASC", "B.ASC"},
                                             dir.Path());
        EXPECT_EQ(run.ExitCode, 0) << c.title;
        EXPECT_NE(run.Output.find("<title>" + c.shown + "</title>"), std::string::npos) << c.title;
        EXPECT_NE(run.Output.find("<h1>" + c.shown + "</h1>\n<nav>\n<ul>\n"
                                  "<li><a href=\"#a-b---c-.asc\">a&lt;b&gt;&amp;&#39;c&#39;.ASC</a></li>\n"
                                  "<li><a href=\"#b.asc\">B.ASC</a></li>\n</ul>\n</nav>\n"
                                  "<h2 id=\"a-b---c-.asc\">a&lt;b&gt;&amp;&#39;c&#39;.ASC</h2>\n<pre>\nx\n</pre>\n"
                                  "<h2 id=\"b.asc\">B.ASC</h2>\n<pre>\ny\n</pre>\n</body>\n</html>\n"),
                  std::string::npos)
            << c.title;
    }
    const ProgramResult labelled =
        RunProgram(VELDSHOW_EXE, {"--html", "--label", "<Games> & \"more\"", "a<b>&'c'.ASC"}, dir.Path());
    EXPECT_NE(labelled.Output.find("<h2 id=\"-games-----more-\">&lt;Games&gt; &amp; &quot;more&quot;</h2>\n"),
              std::string::npos);
}

std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// A page to publish, of files named by their absolute paths on the server:
// no directory of theirs shows in it; each file has its heading, its anchor
// and one link to it; the title is the one given, or a neutral one.
TEST(VeldshowPage, PublishedPageTellsNoDirectory) {
    TempDir dir;
    MakeDirectories(dir / "srv/ezy/FileBase/Area1");
    MakeDirectories(dir / "srv/ezy/FILEBASE/AREA2");
    MakeDirectories(dir / "srv/lists");
    WriteWholeFile(dir / "srv/ezy/FileBase/Area1/File001.ASC", HeaderFixture());
    WriteWholeFile(dir / "srv/ezy/FileBase/Area1/File004.ASC", HeaderFixture());
    WriteWholeFile(dir / "srv/ezy/FILEBASE/AREA2/FILE004.ASC", HeaderFixture());
    WriteWholeFile(dir / "srv/lists/ALLFILES.LST", "PKZ204G.EXE   198Kb 17-11-125PKZip 2.04g archiver\r\n");
    const std::string area1 = dir / "srv/ezy/FileBase/Area1/";
    const std::string list = dir / "srv/lists/ALLFILES.LST";
    struct Section { std::string heading; std::string anchor; };
    struct Case {
        std::vector<std::string> arguments;
        std::string title;  // as the page shows it
        std::vector<Section> sections;
    };
    const Case kCases[] = {
        {{"--title", "Files of the Lantern Room", area1 + "File001.ASC", area1 + "File004.ASC", list},
         "Files of the Lantern Room",
         {{"File001.ASC", "file001.asc"}, {"File004.ASC", "file004.asc"}, {"ALLFILES.LST", "allfiles.lst"}}},
        {{area1 + "File001.ASC", area1 + "File004.ASC", list},
         "Files",
         {{"File001.ASC", "file001.asc"}, {"File004.ASC", "file004.asc"}, {"ALLFILES.LST", "allfiles.lst"}}},
        // Two areas' headers of the same name (the second one typed in
        // another letter case than it has on disk), and one list twice: an
        // anchor each.
        {{area1 + "File004.ASC", dir / "srv/ezy/filebase/area2/file004.asc", list, list},
         "Files",
         {{"File004.ASC", "file004.asc"}, {"file004.asc", "file004.asc-2"}, {"ALLFILES.LST", "allfiles.lst"},
          {"ALLFILES.LST", "allfiles.lst-2"}}},
        {{"--label", "Games", area1 + "File004.ASC", "--label=Uploads", area1 + "File001.ASC", list},
         "Files",
         {{"Games", "games"}, {"Uploads", "uploads"}, {"ALLFILES.LST", "allfiles.lst"}}},
    };
    // Every directory of the inputs, and each of their parts.
    std::set<std::string> directories;
    for (std::string path : {area1, dir / "srv/ezy/filebase/area2/", dir / "srv/lists/"}) {
        for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
            directories.insert(path.substr(0, slash));
        for (std::size_t at = 1; at < path.size();) {
            const std::size_t slash = path.find('/', at);
            directories.insert(path.substr(at, slash - at));
            at = slash + 1;
        }
    }
    for (const auto& c : kCases) {
        std::vector<std::string> arguments = {"--html"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ShowRun run = RunInProcess(arguments);
        const std::string where = testing::PrintToString(c.arguments);
        ASSERT_EQ(run.ExitCode, 0) << where << run.Errors;
        for (const std::string& directory : directories)
            EXPECT_EQ(run.Output.find(directory), std::string::npos) << directory << " in the page of " << where;
        EXPECT_EQ(CountOf(run.Output, "<title>" + c.title + "</title>\n"), 1u) << where;
        std::string contents = "<h1>" + c.title + "</h1>\n<nav>\n<ul>\n";
        for (const Section& section : c.sections)
            contents += "<li><a href=\"#" + section.anchor + "\">" + section.heading + "</a></li>\n";
        contents += "</ul>\n</nav>\n<h2 id=\"" + c.sections[0].anchor + "\">";
        EXPECT_EQ(CountOf(run.Output, contents), 1u) << where << "\n" << run.Output;
        EXPECT_EQ(CountOf(run.Output, "<a href="), c.sections.size()) << where;
        for (const Section& section : c.sections)
            EXPECT_EQ(CountOf(run.Output, "<h2 id=\"" + section.anchor + "\">" + section.heading + "</h2>\n<pre>\n"), 1u)
                << section.anchor << " in " << where;
    }
}

// -o FILE replaces FILE only with a complete output; on any failure FILE and
// its directory stay as they were.
TEST(VeldshowPage, OutputFileReplacedOnlyWhenComplete) {
    TempDir dir;
    WriteWholeFile(dir / "A.ASC", Code("0e") + "A\r\n");
    std::string big;
    // Each line takes 50 bytes, 250,000 in all. In the page a line grows to 72 bytes with its
    // span, which makes 360,000 for the list alone, so the output cannot be ready after a few
    // writes.
    for (int line = 0; line < 5000; ++line) big += Code("0a") + "a line of a large list, long enough to count\r\n";
    WriteWholeFile(dir / "BIG.LST", big);
    const std::string old = "the page of last night\n";
    struct Case {
        std::vector<std::string> arguments;
        long long writeFaultAfter;  // -1: no fault
        std::string errors;
    };
    // The first case fails on a missing input after A.ASC has been read, the others on writing: at
    // the very start, and twice well into a large page. They also go through the spellings "-o
    // FILE", "--output=FILE" and "-oFILE".
    const Case kCases[] = {
        {{"--html", "-o", dir / "page.html", dir / "A.ASC", dir / "NOFILE.ASC"}, -1,
         "veldshow: cannot open " + dir / "NOFILE.ASC" + ": file not found\n"},
        {{"--html", "-o", dir / "page.html", dir / "A.ASC"}, 0,
         "veldshow: cannot write " + dir / "page.html" + ": disk full or write failure\n"},
        {{"--html", "--output=" + dir / "page.html", dir / "BIG.LST"}, 100000,
         "veldshow: cannot write " + dir / "page.html" + ": disk full or write failure\n"},
        {{"--html", "-o" + dir / "page.html", dir / "BIG.LST"}, 300000,
         "veldshow: cannot write " + dir / "page.html" + ": disk full or write failure\n"},
    };
    for (const auto& c : kCases) {
        // Put back for each case, so that one which damaged the page does not make the later ones
        // fail too.
        WriteWholeFile(dir / "page.html", old);
        // Taken after page.html exists, so the comparison below finds any temporary file left
        // behind as well as a page that has gone.
        const std::vector<std::string> before = ListDirectory(dir.Path());
        SetWriteFaultAfter(c.writeFaultAfter);
        const ShowRun run = RunInProcess(c.arguments);
        // Reset directly after the run, before any check. The setting outlasts the call and would
        // otherwise hit the next run in this process.
        SetWriteFaultAfter(-1);
        EXPECT_EQ(run.ExitCode, 1) << testing::PrintToString(c.arguments);
        EXPECT_EQ(run.Output, "") << testing::PrintToString(c.arguments);
        EXPECT_EQ(run.Errors, c.errors) << testing::PrintToString(c.arguments);
        // The old content must still be whole, and not emptied or half overwritten.
        EXPECT_EQ(ReadWholeFile(dir / "page.html"), old) << testing::PrintToString(c.arguments);
        EXPECT_EQ(ListDirectory(dir.Path()), before) << testing::PrintToString(c.arguments);
    }

    // Complete: the page takes the old file's place, the same page as on standard output.
    const ShowRun written = RunInProcess({"--html", "-o", dir / "page.html", dir / "BIG.LST"});
    EXPECT_EQ(written.ExitCode, 0);
    EXPECT_EQ(written.Output, "");
    EXPECT_EQ(written.Errors, "");
    // The title comes from the input, so the name of the output changes nothing in the page.
    EXPECT_TRUE(ReadWholeFile(dir / "page.html") == RunInProcess({"--html", dir / "BIG.LST"}).Output);
    // No temporary file may remain after a success either.
    EXPECT_EQ(ListDirectory(dir.Path()), (std::vector<std::string>{"A.ASC", "BIG.LST", "page.html"}));
    // Any output can go to a file, without colours unless asked for.
    EXPECT_EQ(RunInProcess({"-o", dir / "a.txt", dir / "A.ASC"}).ExitCode, 0);
    EXPECT_EQ(ReadWholeFile(dir / "a.txt"), "A\n");
    EXPECT_EQ(RunInProcess({"--color=always", "-o", dir / "a.txt", dir / "A.ASC"}).ExitCode, 0);
    // Colours asked for by name go to a file as well. The same a.txt is used again, so the longer
    // text has replaced the plain one.
    EXPECT_EQ(ReadWholeFile(dir / "a.txt"), "\x1b[0;93;40mA\x1b[0m\n");

    const ShowRun nowhere = RunInProcess({"--html", "-o", dir / "NODIR/page.html", dir / "A.ASC"});
    EXPECT_EQ(nowhere.ExitCode, 1);
    // Here the output cannot even be created, so the message says "create" and not "write". A.ASC
    // is readable, so the missing directory is the sole cause.
    EXPECT_EQ(nowhere.Errors, "veldshow: cannot create " + dir / "NODIR/page.html" + ": path not found\n");
}

// A name holding terminal commands (ESC ] 52 writes the clipboard, ESC [ 2 J
// clears the screen) is shown in the message with its control characters
// as escapes, and so is an unknown option.
TEST(VeldshowMessages, ControlCharactersOfANameAreShownNotSent) {
    TempDir dir;
    const std::string name = "\x1b]52;c;aGk=\x07\x1b[2J.ASC";
    const ProgramResult missing = RunProgram(VELDSHOW_EXE, {name}, dir.Path());
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_EQ(missing.Errors, "veldshow: cannot open \\x1B]52;c;aGk=\\x07\\x1B[2J.ASC: file not found\n");
    const ProgramResult option = RunProgram(VELDSHOW_EXE, {"--\x1b[2J", "A.ASC"}, dir.Path());
    EXPECT_EQ(option.ExitCode, 64);
    EXPECT_TRUE(option.Errors.starts_with("veldshow: unknown option --\\x1B[2J;")) << option.Errors;
}
