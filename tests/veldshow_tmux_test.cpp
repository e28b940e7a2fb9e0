// veldshow in a real terminal: a detached tmux pane whose screen is captured
// with its colours, on a tmux server of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

// A tmux server of its own for one command in an 80x25 pane.
class TerminalRun {
public:
    TerminalRun(const std::string& tmux, const TempDir& dir, const std::string& command)
        : tmux_(tmux), dir_(dir.Path()), sockets_(SocketTempBase("default")) {
        WriteWholeFile(dir / "run.sh", "cd '" + dir_ + "'\n" + command +
                                           "\necho $? > exit-code.tmp; mv exit-code.tmp exit-code\nsleep 30\n");
        // The server outlives the command that starts it: its output must not
        // hold the pipes that RunProgram reads to their end.
        RunProgram("/bin/sh",
                   {"-c", "exec '" + tmux_ + "' -f /dev/null new-session -d -x 80 -y 25 -s t 'sh run.sh' "
                                             "</dev/null >/dev/null 2>&1"},
                   dir_, Environment());
    }
    ~TerminalRun() { RunProgram(tmux_, {"kill-server"}, dir_, Environment()); }
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

    // The exit code once the command has ended, or -1 when it did not end in time.
    int ExitCode() const {
        if (!WaitFor([&] { return FileExists(dir_ + "/exit-code"); })) return -1;
        return std::atoi(ReadWholeFile(dir_ + "/exit-code").c_str());
    }
    // The screen with its colours as escape sequences.
    std::string Screen() const {
        return RunProgram(tmux_, {"capture-pane", "-p", "-e", "-t", "t"}, dir_, Environment()).Output;
    }

private:
    // Outside the test's own tmux, if it runs in one, with the socket in a directory of its own.
    EnvironmentChanges Environment() const { return {{"TMUX", std::nullopt}, {"TMUX_TMPDIR", sockets_.Path()}}; }

    std::string tmux_, dir_;
    TempDir sockets_;  // removed after the destructor has ended the server
};

}  // namespace

TEST(VeldshowTerminal, ColoursOnATerminalUnlessTheUserOrTheTerminalSaysNo) {
    const std::string tmux = FindOnPath("tmux");
    if (tmux.empty()) GTEST_SKIP() << "tmux is not installed";
    struct Case { const char* environment; const char* options; bool coloured; };
    // The pane's TERM is tmux's own; a NO_COLOR of the test's environment is removed first.
    const Case kCases[] = {
        {"", "", true},
        {"NO_COLOR=", "", true},  // empty counts as unset
        {"NO_COLOR=1", "", false},
        {"TERM=dumb", "", false},
        {"", "--color=never", false},
        {"", "--plain", false},
        {"NO_COLOR=1 TERM=dumb", "--color=always", true},
        {"", "--color=auto", true},
    };
    for (const auto& c : kCases) {
        const std::string what = std::string(c.environment) + " veldshow " + c.options;
        TempDir dir;
        WriteWholeFile(dir / "FILE001.ASC", "\x0b" "b0eYellow text\r\n");
        const TerminalRun run(tmux, dir,
                              std::string("unset NO_COLOR\n") + c.environment + " '" + VELDSHOW_EXE + "' " + c.options +
                                  " FILE001.ASC");
        ASSERT_EQ(run.ExitCode(), 0) << what;
        const std::string screen = run.Screen();
        EXPECT_NE(screen.find("Yellow text"), std::string::npos) << what << "\n" << screen;
        if (c.coloured) {
            EXPECT_NE(screen.find("\x1b[93m"), std::string::npos) << what << ": no bright yellow in\n" << screen;
        } else {
            EXPECT_EQ(screen.find('\x1b'), std::string::npos) << what << ": colours in\n" << screen;
        }
    }
}
