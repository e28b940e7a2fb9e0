// The generator's screen on a real terminal: the run goes in-process to a
// pseudo-terminal, where the platform layer's write hook counts the write(2)
// calls, and a replaying terminal checks that the bytes show the screen model.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <termios.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "fixtures.h"
#include "generator_run.h"
#include "pseudo_terminal.h"
#include "test_support.h"

namespace {

const std::string kBanner = "Quorvik's Zavrendo Generator v1.20 - Linux port by the Veldorin developers";

// Three areas of one, two and three files.
void WriteThreeAreas(const TempDir& dir, const ConfigFields& config) {
    WriteAreaDefinitions(dir / "ezy", {{"Utilities", 0x10, 'A', 10}, {"Games", 0x10, 'A', 10}, {"Music", 0x10, 'A', 10}});
    WriteAreaFile(dir / "ezy", 1, {{"PKZ204G.EXE", "PKZip 2.04g archiver", 202574, 0x1A44}});
    WriteAreaFile(dir / "ezy", 2, {{"DOOM19S.ZIP", "Doom", 2394914, 0x1A44}, {"CHESS.ZIP", "Chess", 1024, 0x1A44}});
    WriteAreaFile(dir / "ezy", 3,
                  {{"MOD1.ZIP", "Tune one", 500, 0x1A44}, {"MOD2.ZIP", "Tune two", 600, 0x1A44},
                   {"MOD3.ZIP", "Tune three", 700, 0x1A44}});
    WriteWholeFile(dir / "VELDORIN.CFA", ConfigBytes(config));
}

// A run of veldorin A on a pseudo-terminal.
struct RunOnTerminal {
    PseudoTerminal terminal;
    std::unique_ptr<TerminalWriteLog> log;
    InProcessRun run;

    // `onStandardError`: the terminal is standard error too, where the
    // screen moves when standard output carries the list.
    // `prepare` may change the terminal's settings before the run.
    explicit RunOnTerminal(const TempDir& dir, bool breakAtOnce = false, bool onStandardError = false,
                           const std::function<void(int)>& prepare = {}) {
        if (prepare) prepare(terminal.SlaveFd());
        const int savedError = onStandardError ? dup(STDERR_FILENO) : -1;
        if (onStandardError) dup2(terminal.SlaveFd(), STDERR_FILENO);
        const int fd = onStandardError ? STDERR_FILENO : terminal.SlaveFd();
        run = RunGeneratorInProcess(dir.Path(), dir / "ezy", {"A"}, DosDate{1993, 3, 15}, ConsoleMode::Terminal,
                                    [&](GeneratorState& state) {
                                        EndScreenCapture();
                                        state.Screen.ScreenFd = fd;
                                        log = std::make_unique<TerminalWriteLog>(fd, state.Screen,
                                                                                 [] { return std::size_t{0}; });
                                        if (breakAtOnce) RequestBreak();
                                    });
        if (onStandardError) {
            dup2(savedError, STDERR_FILENO);
            close(savedError);
        }
    }
};

}  // namespace

TEST(GeneratorOnTerminal, EachAreasProgressLineIsShownBeforeItsFilesAreRead) {
    TempDir dir;
    WriteThreeAreas(dir, ConfigFields{});
    RunOnTerminal onTerminal(dir);
    ASSERT_EQ(onTerminal.run.ExitCode, 0);
    const auto& writes = onTerminal.log->Writes();
    TerminalScreen shown;
    ExpectTerminalFollowsModel(*onTerminal.log, shown);

    // The banner, one write per area with the area's name, and the end; how
    // far the scan was at each is seen where the list shares the terminal.
    struct Frame { int row; std::string text; };
    const Frame kFrames[] = {
        {1, kBanner},
        {5, "    Processing: Utilities"},
        {5, "    Processing: Games"},
        {5, "    Processing: Music"},
        {5, "    Processing: Music"},
    };
    ASSERT_EQ(writes.size(), std::size(kFrames));
    for (std::size_t i = 0; i < writes.size(); ++i)
        EXPECT_EQ(RowText(writes[i].Model, kFrames[i].row), kFrames[i].text) << "write " << i + 1;
    // A later area's frame carries only what changed on the line: the new
    // name over the old one, reached from where the last name ended.
    EXPECT_EQ(writes[2].Bytes, "\x1b[9DGames    \x1b[4D");
    EXPECT_EQ(writes[3].Bytes, "\x1b[5DMusic");
    EXPECT_EQ(writes.back().Bytes, "\x1b[0m\r\n");
    std::string counted;
    for (const TerminalWrite& write : writes) counted += write.Bytes;
    EXPECT_EQ(onTerminal.terminal.Finish(), counted);
}

TEST(GeneratorOnTerminal, ListShownOnTheTerminalAppearsLineByLine) {
    // The lines of the complete list, from a run that writes it to a file.
    TempDir named;
    WriteThreeAreas(named, ConfigFields{});
    ASSERT_EQ(RunGeneratorInProcess(named.Path(), named / "ezy", {"A"}, DosDate{1993, 3, 15}).ExitCode, 0);
    const std::string list = ReadWholeFile(named / "ALLFILES.LST");
    std::size_t lines = 0;
    for (std::size_t at = list.find("\r\n"); at != std::string::npos; at = list.find("\r\n", at + 2)) ++lines;

    // Without a list name the list goes to standard output and the screen to
    // standard error; on a terminal both are the screen.
    TempDir dir;
    ConfigFields config;
    config.OutputList = "";
    WriteThreeAreas(dir, config);
    RunOnTerminal onTerminal(dir, false, true);
    ASSERT_EQ(onTerminal.run.ExitCode, 0);
    TerminalScreen shown;
    ExpectTerminalFollowsModel(*onTerminal.log, shown);
    // The banner, each area's progress line, each line of the list, and the end.
    const auto& writes = onTerminal.log->Writes();
    EXPECT_EQ(writes.size(), 1 + 3 + lines + 1);
    // Each area's progress line is shown before its files are read: the
    // file lines on the screen, each shown by a write of its own ending above
    // the cursor, before the banner and before each area's progress line.
    const std::string kProgress = "    Processing: ";
    const std::vector<std::string> kShown = {kBanner, kProgress + "Utilities", kProgress + "Games", kProgress + "Music"};
    const std::vector<std::size_t> kFileLinesBefore = {0, 0, 1, 3};
    std::vector<std::size_t> before;
    std::size_t fileLines = 0;
    for (const TerminalWrite& write : writes) {
        const std::string above = write.Row > 1 ? RowText(write.Model, write.Row - 1) : "";
        if (above.find("Kb ") != std::string::npos && !above.starts_with("Total")) ++fileLines;
        const std::string text = write.Row == 5 ? RowText(write.Model, 5) : above;
        if (before.size() < kShown.size() && text.starts_with(kShown[before.size()])) before.push_back(fileLines);
    }
    EXPECT_EQ(before, kFileLinesBefore);
    EXPECT_EQ(fileLines, 6u);
}

TEST(GeneratorOnTerminal, EveryEndShowsTheLastFrameAndHandsTheTerminalBack) {
    struct Case {
        const char* name;
        bool diskFull;
        bool breakAtOnce;
        int wantExit;
        int row;
        std::string wantRow;
    };
    const Case kCases[] = {
        {"normal end", false, false, 0, 5, "    Processing: Music"},
        {"run-time error", true, false, kDiskWriteFailure, 6, "Runtime error 101 at write ALLFILES.LST: No space left on device."},
        {"Ctrl-C", false, true, 255, 1, "^C"},
    };
    for (const Case& c : kCases) {
        TempDir dir;
        WriteThreeAreas(dir, ConfigFields{});
        if (c.diskFull) SetWriteFaultAfter(0);
        RunOnTerminal onTerminal(dir, c.breakAtOnce);
        SetWriteFaultAfter(-1);
        EXPECT_EQ(onTerminal.run.ExitCode, c.wantExit) << c.name;
        TerminalScreen shown;
        ExpectTerminalFollowsModel(*onTerminal.log, shown);
        EXPECT_EQ(RowText(shown.Cells, c.row), c.wantRow) << c.name;
        ASSERT_FALSE(onTerminal.log->Writes().empty()) << c.name;
        const std::string& last = onTerminal.log->Writes().back().Bytes;
        EXPECT_TRUE(last.ends_with("\x1b[0m") || last.ends_with("\x1b[0m\r\n")) << c.name;
    }
}

// A terminal in line mode echoes a typed Ctrl-C as "^C" itself: the run adds
// only the line break, never a second "^C", and then places the cursor anew.
TEST(GeneratorOnTerminal, ATerminalThatEchoesCtrlCGetsNoSecondOne) {
    TempDir dir;
    WriteThreeAreas(dir, ConfigFields{});
    for (const bool echoes : {false, true}) {
        // Output processing stays off, so the bytes received are those written.
        const auto echoing = [echoes](int fd) {
            struct termios settings;
            if (!echoes || tcgetattr(fd, &settings) != 0) return;
            settings.c_lflag |= ECHO | ECHOCTL | ISIG;
            tcsetattr(fd, TCSANOW, &settings);
        };
        const auto run = std::make_unique<RunOnTerminal>(dir, true, false, echoing);
        const RunOnTerminal* onTerminal = run.get();
        EXPECT_EQ(onTerminal->run.ExitCode, 255) << echoes;
        std::string sent;
        for (const TerminalWrite& write : onTerminal->log->Writes()) sent += write.Bytes;
        EXPECT_EQ(sent.find("^C") != std::string::npos, !echoes) << echoes << sent;
        ASSERT_FALSE(sent.empty());
        EXPECT_TRUE(sent.ends_with("\x1b[0m")) << echoes;
    }
}
