// End-to-end runs of the built veldconf in a real terminal: an 80x25 tmux
// session on a socket of its own, driven with tmux's key names.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "fixtures.h"
#include "test_support.h"

namespace {

class TmuxSession {
public:
    // Runs veldconf with `argument` in `dir` inside a fresh tmux server, after
    // the shell commands `limits` (such as "ulimit -f 0") that apply to it
    // alone; the pane records the terminal's settings before, and once it
    // ends its exit code and the settings after, then reads one line as a
    // shell would.
    TmuxSession(const std::string& tmux, const TempDir& dir, const std::string& argument, int columns = 80,
                int rows = 25, const std::string& term = "screen", const std::string& limits = "true")
        : tmux_(tmux), dir_(dir.Path()), socket_(NextSocketName()), sockets_(SocketTempBase(socket_)) {
        WriteWholeFile(dir / "run.sh",
                       "cd '" + dir_ + "'\n"
                       "stty -a > stty-before.tmp; mv stty-before.tmp stty-before.txt\n"
                       "(" + limits + "; TERM=" + term + " exec '" VELDCONF_EXE "' " + argument + ")\n"
                       "echo $? > exit-code.tmp; mv exit-code.tmp exit-code\n"
                       "stty -a > stty.tmp; mv stty.tmp stty.txt\n"
                       "read line; echo \"$line\" > typed.tmp; mv typed.tmp typed.txt\n"
                       "sleep 30\n");
        // The server outlives the command that starts it: its output must not
        // hold the pipes that RunProgram reads to their end.
        RunProgram("/bin/sh",
                   {"-c", "exec '" + tmux_ + "' -L " + socket_ + " -f /dev/null new-session -d -x " +
                              std::to_string(columns) + " -y " + std::to_string(rows) + " -s t 'sh " + dir_ +
                              "/run.sh' </dev/null >/dev/null 2>&1"},
                   dir_, Environment());
    }
    ~TmuxSession() { Tmux({"kill-server"}); }

    ProgramResult Tmux(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), {"-L", socket_});
        return RunProgram(tmux_, arguments, dir_, Environment());
    }
    void Keys(const std::vector<std::string>& keys) const {
        std::vector<std::string> arguments = {"send-keys", "-t", "t"};
        arguments.insert(arguments.end(), keys.begin(), keys.end());
        Tmux(arguments);
    }
    void Type(const std::string& text) const { Tmux({"send-keys", "-t", "t", "-l", text}); }
    // Raw bytes, as a terminal sends them, whatever tmux's own key tables say.
    void Send(const std::string& bytes) const {
        std::vector<std::string> arguments = {"send-keys", "-t", "t", "-H"};
        for (unsigned char byte : bytes) {
            constexpr char kHex[] = "0123456789abcdef";
            arguments.push_back({kHex[byte >> 4], kHex[byte & 15]});
        }
        Tmux(arguments);
    }
    std::string Screen() const { return Tmux({"capture-pane", "-p", "-J", "-t", "t"}).Output; }
    bool Shows(const std::string& text) const {
        return WaitFor([&] { return Screen().find(text) != std::string::npos; });
    }
    // The exit code once the program has ended, or -1 when it did not end in time.
    int ExitCode() const {
        if (!WaitFor([&] { return FileExists(dir_ + "/exit-code"); })) return -1;
        return std::atoi(ReadWholeFile(dir_ + "/exit-code").c_str());
    }
    // Ctrl-End, then Enter in the quit box: the form is saved. False when
    // the quit box did not show.
    bool Save() {
        Keys({"C-End"});
        if (!Shows("*Enter* to quit & save configuration")) return false;
        Keys({"Enter"});
        return true;
    }
    // `stty -a` before the program and after it; empty when either is missing.
    std::string SettingsBefore() const { return ReadOnceThere(dir_ + "/stty-before.txt"); }
    std::string SettingsAfter() const { return ReadOnceThere(dir_ + "/stty.txt"); }

private:
    static std::string ReadOnceThere(const std::string& path) {
        return WaitFor([&] { return FileExists(path); }) ? ReadWholeFile(path) : "";
    }
    static std::string NextSocketName() {
        static int counter = 0;
        return "veldconf-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    }
    // Outside the test's own tmux, if it runs in one, with the socket in its own directory.
    EnvironmentChanges Environment() const { return {{"TMUX", std::nullopt}, {"TMUX_TMPDIR", sockets_.Path()}}; }

    std::string tmux_, dir_, socket_;
    TempDir sockets_;  // removed after the destructor has ended the server
};

// The names in `dir` other than those of the pane's script.
std::vector<std::string> ConfigFiles(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& name : ListDirectory(dir.Path()))
        if (name != "exit-code" && name != "run.sh" && name != "stty.txt" && name != "typed.txt" &&
            name != "stty.tmp" && name != "typed.tmp" && name != "stty-before.txt")
            names.push_back(name);
    return names;
}

#define REQUIRE_TMUX(tmux)                                      \
    const std::string tmux = FindOnPath("tmux");                \
    if (tmux.empty()) GTEST_SKIP() << "tmux is not installed"

}  // namespace

TEST(SetupInTmux, TypesMovesShowsHelpAndSaves) {
    REQUIRE_TMUX(tmux);
    TempDir dir;
    TmuxSession session(tmux, dir, "A", 80, 25, "tmux-256color");
    ASSERT_TRUE(session.Shows("CTRL-END to quit")) << session.Screen();
    session.Type("BANNER.TXT");
    session.Keys({"Down", "Down", "Down", "BSpace", "BSpace"});
    session.Type("7x");  // field 4 takes the digit only
    session.Keys({"Up"});
    session.Type("X");
    session.Keys({"F1"});
    ASSERT_TRUE(session.Shows("Leave blank if you want no list")) << session.Screen();
    session.Keys({"Down"});  // closes the help box and is used up
    ASSERT_TRUE(WaitFor([&] { return session.Screen().find("Leave blank") == std::string::npos; }));
    session.Type("Yé");
    ASSERT_TRUE(session.Save()) << session.Screen();
    EXPECT_EQ(session.ExitCode(), 0) << session.Screen();
    EXPECT_TRUE(session.Shows("Quorvik's Zavrendo Generator v1.00")) << session.Screen();

    const std::string expected = ConfigBytes({.BannerFile = "BANNER.TXT",
                                              .OutputList = "ALLFILES.LST",
                                              .NewFilesList = "30DAYS.LSTXY\x82",
                                              .NewFilesDays = 7,
                                              .TopList = "Top10Dl.Asc",
                                              .TopEntries = 10,
                                              .MinSecurity = 0,
                                              .FileGroups = "",
                                              .AreaNumbers = ""});
    EXPECT_EQ(ConfigFiles(dir), (std::vector<std::string>{"Veldorin.CfA"}));
    EXPECT_EQ(ReadWholeFile(dir / "Veldorin.CfA"), expected);

    // The generator loads it.
    const ProgramResult generator = RunProgram(VELDORIN_EXE, {"A"}, dir.Path(), {{"EZY", dir.Path()}});
    EXPECT_EQ(generator.Output.find("not found"), std::string::npos) << generator.Output;
    EXPECT_EQ(generator.Output.find("Runtime error"), std::string::npos) << generator.Output;
}

// The text of field `field` as the screen shows it: columns 28-78 of its row, trailing blanks dropped.
std::string ShownField(const std::string& screen, int field) {
    std::size_t at = 0;
    for (int row = 1; row < field + 6 && at != std::string::npos; ++row) at = screen.find('\n', at) + 1;
    const std::string line = screen.substr(at, screen.find('\n', at) - at);
    // The row is "▒▒▒▒│" (4 three-byte shades and a bar), the 22-character label, then the text.
    std::string text = line.substr(4 * 3 + 3 + 22);
    text = text.substr(0, text.rfind("│"));
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(SetupInTmux, FieldsTakeWhatTheRecordHoldsAndTheSavedBytesAreWhatWasShown) {
    REQUIRE_TMUX(tmux);
    TempDir dir;
    TmuxSession session(tmux, dir, "L");
    ASSERT_TRUE(session.Shows("CTRL-END to quit")) << session.Screen();
    session.Keys({"Down", "Down", "Down", "Down", "Down", "BSpace", "BSpace"});
    session.Type("70000");
    ASSERT_TRUE(session.Shows(":7000 ")) << session.Screen();
    // More entries than the top list ranks: the box, and the field is kept.
    session.Keys({"Down"});
    ASSERT_TRUE(session.Shows("The top list ranks at most 100 files")) << session.Screen();
    session.Keys({"q"});
    ASSERT_TRUE(WaitFor([&] { return session.Screen().find("at most 100") == std::string::npos; }));
    session.Keys({"BSpace", "BSpace"});
    ASSERT_TRUE(session.Shows(":70 ")) << session.Screen();
    session.Keys({"Down", "BSpace"});
    session.Type("99999");
    ASSERT_TRUE(session.Shows(":9999 ")) << session.Screen();
    EXPECT_EQ(ShownField(session.Screen(), 7), "9999");
    session.Keys({"BSpace", "BSpace", "BSpace", "BSpace"});
    session.Type("5x");
    ASSERT_TRUE(session.Shows(":5 ")) << session.Screen();
    session.Keys({"Down", "Down"});
    session.Type("1-150,200");
    ASSERT_TRUE(session.Shows(":1-150,2 ")) << session.Screen();
    // Seven characters, and no range: the quit box does not open before it is one.
    session.Keys({"C-End"});
    ASSERT_TRUE(session.Shows("Not a number, low-high or -high")) << session.Screen();
    session.Keys({"Escape", "BSpace", "BSpace"});
    ASSERT_TRUE(session.Shows(":1-150 ")) << session.Screen();
    const std::string shown = session.Screen();
    const std::string kWant[] = {"", "ALLFILES.LST", "30DAYS.LST", "30", "Top10Dl.Asc", "70", "5", "", "1-150"};
    for (int field = 1; field <= 9; ++field) EXPECT_EQ(ShownField(shown, field), kWant[field - 1]) << field;
    session.Keys({"C-End"});
    ASSERT_TRUE(session.Shows("*Enter* to quit & save configuration")) << session.Screen();
    session.Keys({"Enter"});
    EXPECT_EQ(session.ExitCode(), 0) << session.Screen();

    std::string expected(269, '\0');
    PutPascalText(expected, 51, "ALLFILES.LST");
    PutPascalText(expected, 102, "30DAYS.LST");
    PutLe16(expected, 153, 30);
    PutPascalText(expected, 155, "Top10Dl.Asc");
    PutLe16(expected, 206, 70);
    PutLe16(expected, 208, 5);
    PutPascalText(expected, 261, "1-150");
    EXPECT_EQ(ConfigFiles(dir), (std::vector<std::string>{"Veldorin.CfL"}));
    EXPECT_EQ(ReadWholeFile(dir / "Veldorin.CfL"), expected);
}

TEST(SetupInTmux, EscInTheQuitBoxLeavesWithoutAFile) {
    REQUIRE_TMUX(tmux);
    TempDir dir;
    TmuxSession session(tmux, dir, "b");
    ASSERT_TRUE(session.Shows("CTRL-END to quit")) << session.Screen();
    session.Type("typed but not saved");
    session.Keys({"C-End"});
    ASSERT_TRUE(session.Shows("*Esc* to quit without saving")) << session.Screen();
    session.Keys({"Escape"});
    EXPECT_EQ(session.ExitCode(), 0) << session.Screen();
    EXPECT_TRUE(session.Shows("Linux port")) << session.Screen();
    EXPECT_TRUE(ConfigFiles(dir).empty());
}

// The pid of the program the pane's shell runs.
int ChildOfPane(const TmuxSession& session) {
    const std::string shell = session.Tmux({"display-message", "-p", "-t", "t", "#{pane_pid}"}).Output;
    const int shellPid = std::atoi(shell.c_str());
    const std::string path = "/proc/" + std::to_string(shellPid) + "/task/" + std::to_string(shellPid) + "/children";
    return std::atoi(ReadWholeFile(path).c_str());
}

TEST(SetupInTmux, CtrlCAndEndSignalsLeaveAUsableTerminal) {
    REQUIRE_TMUX(tmux);
    struct Case { const char* name; int signal; int wantExit; };
    const Case kCases[] = {
        {"Ctrl-C", 0, 255},
        {"SIGTERM", SIGTERM, 128 + SIGTERM},
        {"SIGHUP", SIGHUP, 128 + SIGHUP},
        {"SIGQUIT", SIGQUIT, 128 + SIGQUIT},
        {"SIGUSR1", SIGUSR1, 128 + SIGUSR1},
        {"SIGALRM", SIGALRM, 128 + SIGALRM},
        {"SIGUSR2", SIGUSR2, 128 + SIGUSR2},
        {"SIGPIPE", SIGPIPE, 128 + SIGPIPE},
        {"SIGXCPU", SIGXCPU, 128 + SIGXCPU},
        {"SIGVTALRM", SIGVTALRM, 128 + SIGVTALRM},
        {"SIGPROF", SIGPROF, 128 + SIGPROF},
    };
    for (const auto& c : kCases) {
        TempDir dir;
        WriteWholeFile(dir / "Veldorin.CfC", std::string(269, '\0'));
        // No core file for SIGQUIT.
        TmuxSession session(tmux, dir, "C", 80, 25, "screen", "ulimit -c 0");
        ASSERT_TRUE(session.Shows("CTRL-END to quit")) << c.name << "\n" << session.Screen();
        session.Type("abc");
        ASSERT_TRUE(session.Shows(":abc ")) << c.name;
        if (c.signal == 0) {
            session.Keys({"C-c"});
        } else {
            const int pid = ChildOfPane(session);
            ASSERT_GT(pid, 0) << c.name;
            kill(pid, c.signal);
        }
        EXPECT_EQ(session.ExitCode(), c.wantExit) << c.name << "\n" << session.Screen();
        if (c.signal == 0) {
            // The form is cleared away; "^C" stands at the top, once, and the
            // line after the screen says that nothing was saved.
            EXPECT_TRUE(session.Shows("^C\nveldconf: nothing saved\n")) << session.Screen();
            const std::string screen = session.Screen();
            EXPECT_EQ(screen.find("CTRL-END"), std::string::npos) << screen;
            EXPECT_EQ(screen.find("^C"), screen.rfind("^C")) << screen;
            EXPECT_EQ(screen.find("^C"), 0u) << screen;
        }
        EXPECT_EQ(ReadWholeFile(dir / "Veldorin.CfC"), std::string(269, '\0')) << c.name;

        // The terminal is back in line mode with echo: a shell reads a typed line.
        ASSERT_TRUE(WaitFor([&] { return FileExists(dir / "stty.txt"); })) << c.name;
        std::string settings = ReadWholeFile(dir / "stty.txt");
        for (char& ch : settings)
            if (ch == '\n' || ch == ';') ch = ' ';
        settings = " " + settings + " ";
        for (const char* flag : {" icanon ", " echo ", " isig ", " icrnl "})
            EXPECT_NE(settings.find(flag), std::string::npos) << c.name << flag << "\n" << settings;
        // Every setting as it was before the program.
        EXPECT_EQ(session.SettingsAfter(), session.SettingsBefore()) << c.name;
        session.Type("hello");
        session.Keys({"Enter"});
        ASSERT_TRUE(WaitFor([&] { return FileExists(dir / "typed.txt"); })) << c.name << "\n" << session.Screen();
        EXPECT_EQ(ReadWholeFile(dir / "typed.txt"), "hello\n") << c.name;
    }
}

// The Linux console (TERM=linux) sends the same bytes for Ctrl-End as for
// End, and its terminfo entry names no Ctrl-End: there End opens the quit box,
// as F10 does on every terminal, and the saved file is named on standard error.
TEST(SetupInTmux, LinuxConsoleEndAndF10OpenTheQuitBox) {
    REQUIRE_TMUX(tmux);
    struct Case { const char* key; std::string bytes; };
    const Case kCases[] = {{"End", "\x1b[4~"}, {"F10", "\x1b[21~"}};
    for (const Case& c : kCases) {
        TempDir dir;
        WriteWholeFile(dir / "VELDORIN.CFA", std::string(269, '\0'));
        TmuxSession session(tmux, dir, "A", 80, 25, "linux");
        ASSERT_TRUE(session.Shows("CTRL-END to quit")) << c.key << "\n" << session.Screen();
        session.Type("BANNER.TXT");
        ASSERT_TRUE(session.Shows(":BANNER.TXT ")) << c.key;
        session.Send(c.bytes);
        ASSERT_TRUE(session.Shows("*Enter* to quit & save configuration")) << c.key << "\n" << session.Screen();
        session.Send("\r");
        EXPECT_EQ(session.ExitCode(), 0) << c.key << "\n" << session.Screen();
        EXPECT_TRUE(session.Shows("Quorvik's Zavrendo Generator v1.00\n\nveldconf: saved VELDORIN.CFA\n"))
            << c.key << "\n" << session.Screen();
        std::string expected(269, '\0');
        PutPascalText(expected, 0, "BANNER.TXT");
        EXPECT_EQ(ReadWholeFile(dir / "VELDORIN.CFA"), expected) << c.key;
    }

    // Ctrl-C: the screen cleared, "^C" once, and a shell that reads a line.
    TempDir dir;
    TmuxSession session(tmux, dir, "A", 80, 25, "linux");
    ASSERT_TRUE(session.Shows("CTRL-END to quit")) << session.Screen();
    session.Type("abc");
    ASSERT_TRUE(session.Shows(":abc ")) << session.Screen();
    session.Send("\x03");
    EXPECT_EQ(session.ExitCode(), 255) << session.Screen();
    EXPECT_TRUE(session.Shows("^C\nveldconf: nothing saved\n")) << session.Screen();
    EXPECT_EQ(session.Screen().find("CTRL-END"), std::string::npos) << session.Screen();
    EXPECT_EQ(session.SettingsAfter(), session.SettingsBefore());
    session.Type("hello");
    session.Send("\r");
    ASSERT_TRUE(WaitFor([&] { return FileExists(dir / "typed.txt"); })) << session.Screen();
    EXPECT_EQ(ReadWholeFile(dir / "typed.txt"), "hello\n");
    EXPECT_TRUE(ConfigFiles(dir).empty());
}

// Where the terminal tells Ctrl-End from End (tmux-256color names both), End
// keeps no use in the form, and F10 still opens the quit box.
TEST(SetupInTmux, EndIsNoQuitKeyWhereTheTerminalHasACtrlEnd) {
    REQUIRE_TMUX(tmux);
    TempDir dir;
    TmuxSession session(tmux, dir, "A", 80, 25, "tmux-256color");
    ASSERT_TRUE(session.Shows("CTRL-END to quit")) << session.Screen();
    session.Keys({"End"});
    session.Type("x");
    ASSERT_TRUE(session.Shows(":x ")) << session.Screen();
    EXPECT_EQ(session.Screen().find("*Enter* to quit"), std::string::npos) << session.Screen();
    session.Keys({"F10"});
    ASSERT_TRUE(session.Shows("*Esc* to quit without saving")) << session.Screen();
    session.Keys({"Escape"});
    EXPECT_EQ(session.ExitCode(), 0) << session.Screen();
    EXPECT_TRUE(session.Shows("veldconf: nothing saved\n")) << session.Screen();
}

TEST(SetupInTmux, SmallTerminalIsRefusedWithAOneLineMessage) {
    REQUIRE_TMUX(tmux);
    TempDir dir;
    TmuxSession session(tmux, dir, "A", 70, 20);
    EXPECT_EQ(session.ExitCode(), 1) << session.Screen();
    EXPECT_TRUE(session.Shows("veldconf: the terminal is 70x20; the form needs at least 80x25\n")) << session.Screen();
    EXPECT_TRUE(ConfigFiles(dir).empty());
}

// The README's quick start on the sample file base: the form's defaults with
// MinSecurity set to the highest level the list may show, saved, then one
// run of the generator, whose list shows the sample's areas.
TEST(SetupInTmux, QuickStartOnTheSampleListsItsAreas) {
    REQUIRE_TMUX(tmux);
    TempDir sample, lists;
    ASSERT_EQ(RunProgram(MAKE_SAMPLE_EXE, {sample.Path()}, sample.Path()).ExitCode, 0);
    TmuxSession session(tmux, lists, "A");
    ASSERT_TRUE(session.Shows("CTRL-END to quit")) << session.Screen();
    session.Keys({"Down", "Down", "Down", "Down", "Down", "Down", "BSpace"});  // field 7, MinSecurity
    session.Type("100");
    ASSERT_TRUE(session.Save()) << session.Screen();
    ASSERT_EQ(session.ExitCode(), 0) << session.Screen();

    const ProgramResult run = RunProgram(VELDORIN_EXE, {"A", "/HEADER"}, lists.Path(), {{"EZY", sample / "ezy"}});
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
    const std::string list = ReadWholeFile(lists / "ALLFILES.LST");
    for (const char* area : {"File area 001: Utilities", "File area 002: Archivers and packers", "File area 004: Games"})
        EXPECT_NE(list.find(area), std::string::npos) << area;
    EXPECT_NE(list.find("DOOM19S.ZIP"), std::string::npos);
    EXPECT_TRUE(FileExists(lists / "Top10Dl.Asc"));
}

// A named pipe under the configuration's name: the form opens at once on
// the defaults, and saving over it is refused; the terminal is left as it was.
TEST(SetupInTmux, ConfigurationThatIsANamedPipe) {
    REQUIRE_TMUX(tmux);
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "Veldorin.CfF").c_str(), 0644), 0);
    TmuxSession session(tmux, dir, "F");
    ASSERT_TRUE(session.Shows("CTRL-END to quit")) << session.Screen();
    EXPECT_TRUE(session.Shows(":ALLFILES.LST")) << session.Screen();
    // It is there and cannot be read: the form says so before anything replaces it.
    ASSERT_TRUE(session.Shows("Configuration file could not be read!")) << session.Screen();
    session.Keys({"Space"});
    ASSERT_TRUE(session.Save()) << session.Screen();
    ASSERT_TRUE(session.Shows("*Enter* again replaces the unreadable")) << session.Screen();
    session.Keys({"Enter"});
    EXPECT_EQ(session.ExitCode(), 5) << session.Screen();
    EXPECT_TRUE(session.Shows("Runtime error 005 at create Veldorin.CfF: A named pipe, not a regular file."))
        << session.Screen();
    EXPECT_EQ(session.SettingsAfter(), session.SettingsBefore());
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "Veldorin.CfF"));
    EXPECT_EQ(ConfigFiles(dir), (std::vector<std::string>{"Veldorin.CfF"}));
}

// A file size limit makes the save a disk write failure, not a kill: error
// 101, and the configuration keeps its old bytes.
TEST(SetupInTmux, SaveUnderAFileSizeLimitKeepsTheOldFile) {
    REQUIRE_TMUX(tmux);
    TempDir dir;
    std::string old(269, '\0');
    PutPascalText(old, 51, "OLD.LST");
    WriteWholeFile(dir / "Veldorin.CfL", old);
    TmuxSession session(tmux, dir, "L", 80, 25, "screen", "ulimit -f 0");
    ASSERT_TRUE(session.Shows("CTRL-END to quit")) << session.Screen();
    session.Type("NEW.TXT");
    ASSERT_TRUE(session.Save()) << session.Screen();
    EXPECT_EQ(session.ExitCode(), 101) << session.Screen();
    EXPECT_TRUE(session.Shows("Runtime error 101 at write Veldorin.CfL: File too large.")) << session.Screen();
    EXPECT_EQ(session.SettingsAfter(), session.SettingsBefore());
    EXPECT_EQ(ReadWholeFile(dir / "Veldorin.CfL"), old);
    EXPECT_EQ(ConfigFiles(dir), (std::vector<std::string>{"Veldorin.CfL"}));
}

// Two spellings of one configuration: the editor edits the one the generator
// reads, and both say which one they use.
TEST(SetupInTmux, TwoSpellingsTheEditorAndTheGeneratorUseOneFile) {
    REQUIRE_TMUX(tmux);
    TempDir dir;
    std::string generators(269, '\0'), other(269, '\0');
    PutPascalText(generators, 51, "GENERATOR.LST");
    PutPascalText(other, 51, "OTHER.LST");
    WriteWholeFile(dir / "VELDORIN.CFN", generators);
    WriteWholeFile(dir / "veldorin.cfn", other);
    TmuxSession session(tmux, dir, "N");
    ASSERT_TRUE(session.Shows("CTRL-END to quit")) << session.Screen();
    EXPECT_TRUE(session.Shows(":GENERATOR.LST")) << session.Screen();
    session.Type("BANNER.TXT");
    ASSERT_TRUE(session.Save()) << session.Screen();
    EXPECT_EQ(session.ExitCode(), 0) << session.Screen();
    const std::string notice =
        "using VELDORIN.CFN and ignoring veldorin.cfn (the same configuration in another letter case)";
    // After the closing lines.
    EXPECT_TRUE(session.Shows("Quorvik's Zavrendo Generator v1.00")) << session.Screen();
    const std::string screen = session.Screen();
    EXPECT_LT(screen.find("Quorvik's Zavrendo Generator v1.00"), screen.find("veldconf: " + notice)) << screen;
    std::string saved = generators;
    PutPascalText(saved, 0, "BANNER.TXT");
    EXPECT_EQ(ReadWholeFile(dir / "VELDORIN.CFN"), saved);
    EXPECT_EQ(ReadWholeFile(dir / "veldorin.cfn"), other);

    // The generator reads the file that was saved: its banner, now missing.
    WriteWholeFile(dir / "FILES.EZY", "");
    const ProgramResult generator = RunProgram(VELDORIN_EXE, {"N"}, dir.Path(), {{"EZY", dir.Path()}});
    EXPECT_EQ(generator.ExitCode, 2) << generator.Output;
    EXPECT_NE(generator.Output.find("Runtime error 002 at open BANNER.TXT"), std::string::npos) << generator.Output;
    EXPECT_EQ(generator.Errors, "veldorin: " + notice + "\n");
}
