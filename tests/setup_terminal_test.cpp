// What the setup editor sends to a real terminal: the editor runs in-process
// with scripted keys and its console writes to a pseudo-terminal, where the
// platform layer's write hook counts the write(2) calls and their bytes per
// key, and a replaying terminal checks that the bytes show the screen model.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dos_file.h"
#include "keyboard.h"
#include "pseudo_terminal.h"
#include "setup_state.h"
#include "test_support.h"

namespace {

using Codes = std::vector<int>;

// The terminal handed back in its own colours, on a fresh line.
const std::string kHandBack = "\x1b[0m\r\n";

// veldconf A in a fresh directory, on a pseudo-terminal.
struct EditorOnTerminal {
    TempDir dir;
    PseudoTerminal terminal;
    std::unique_ptr<SetupState> state = std::make_unique<SetupState>();
    std::optional<KeyScript> typing;

    EditorOnTerminal() {
        InitConsole(state->Screen, ConsoleMode::Terminal);
        state->Screen.ScreenFd = terminal.SlaveFd();
    }

    // Runs the editor on key codes as ReadKey gives them; the exit code
    // (kKeysUsedUp when the keys ran out with the form still open).
    int RunCodes(const Codes& script) {
        const KeyBursts keys = BurstsOfCodes(script);
        typing.emplace(keys.Bursts, keys.Weights);
        return Run();
    }
    // Runs the editor on terminal input, one burst per key.
    int RunBursts(const std::vector<std::string_view>& script) {
        typing.emplace(std::vector<std::string>(script.begin(), script.end()));
        return Run();
    }
    // The keys begun: codes for RunCodes, bursts for RunBursts.
    std::size_t KeysBegun() const { return typing ? typing->Begun() : 0; }

private:
    int Run() {
        InDirectory in(dir.Path());
        const char* const arguments[] = {"A"};
        return RunSetup(*state, 1, arguments);
    }
};

}  // namespace

TEST(SetupOnTerminal, EachKeyCostsOneWriteOfItsChangesOnly) {
    // What each key's frame costs on the terminal, from the initial draw on
    // with the default configuration.
    struct Key {
        const char* name;
        Codes codes;
        std::size_t bytes;
        std::size_t writes;
    };
    const Key kKeys[] = {
        {"typed character (the field's colour, then the character)", {'x'}, 11, 1},
        {"typed character", {'y'}, 1, 1},
        {"Backspace", {8}, 3, 1},
        {"Down", {0, 80}, 105, 1},
        {"Up", {0, 72}, 86, 1},
        {"F1, the help box", {0, 59}, 771, 1},
        {"key closing the help box", {'q'}, 866, 1},
        {"Ctrl-End, the quit box", {0, 117}, 771, 1},
        {"key closing the quit box", {'q'}, 866, 1},
        // Nothing changes: nothing is sent. Then the keys are used up and
        // the run ends, handing the terminal back.
        {"Esc, then the end of the run", {27}, kHandBack.size(), 1},
    };
    Codes script;
    for (const Key& key : kKeys) script.insert(script.end(), key.codes.begin(), key.codes.end());

    EditorOnTerminal editor;
    // A key's frame goes out when the key after it is read, so the writes
    // made while the script stands at code n are the frame of the codes before n.
    TerminalWriteLog log(editor.terminal.SlaveFd(), editor.state->Screen,
                         [&] { return editor.KeysBegun(); });
    ASSERT_EQ(editor.RunCodes(script), kKeysUsedUp);

    // The initial draw, everything before the first key read: at most 8 KB in at most 4 writes.
    EXPECT_EQ(log.BytesIn(0), 4337u);
    EXPECT_EQ(log.CallsIn(0), 1u);
    EXPECT_LE(log.BytesIn(0), 8192u);
    EXPECT_LE(log.CallsIn(0), 4u);
    std::size_t step = 0;
    for (const Key& key : kKeys) {
        step += key.codes.size();
        EXPECT_EQ(log.BytesIn(step), key.bytes) << key.name;
        EXPECT_EQ(log.CallsIn(step), key.writes) << key.name;
        // The second code of an extended key is read with nothing drawn in between.
        if (key.codes.size() == 2) {
            EXPECT_EQ(log.CallsIn(step - 1), 0u) << key.name;
        }
    }
    // A typed character costs at most 32 bytes, even when the colour has to change.
    EXPECT_LE(log.BytesIn(1), 32u);
    ASSERT_FALSE(log.Writes().empty());
    EXPECT_EQ(log.Writes().back().Bytes, kHandBack);

    // Every byte counted reached the terminal, and each write left it showing the model.
    std::string counted;
    for (const TerminalWrite& write : log.Writes()) counted += write.Bytes;
    EXPECT_EQ(editor.terminal.Finish(), counted);
    TerminalScreen shown;
    ExpectTerminalFollowsModel(log, shown);
}

TEST(SetupOnTerminal, EveryEndShowsTheLastFrameAndHandsTheTerminalBack) {
    struct Case {
        const char* name;
        std::vector<std::string_view> keys;  // as the terminal sends them
        bool diskFull;
        int wantExit;
        int column, row;
        std::string wantText;  // code page 437, from (column, row) on
        bool wantFile;
    };
    const Case kCases[] = {
        {"saved", {"a", "b", "c", "\x1b[1;5F", "\r"}, false, 0, 1, 2, "\xFE Quorvik's Zavrendo Generator v1.00",
         true},
        {"left without saving", {"a", "b", "c", "\x1b[1;5F", "\x1b"}, false, 0, 1, 2,
         "\xFE Quorvik's Zavrendo Generator v1.00", false},
        // "^C" on a screen cleared as on the other ways out.
        {"Ctrl-C", {"a", "b", "c", "\x03"}, false, 255, 1, 1, "^C", false},
        {"run-time error while saving", {"a", "b", "c", "\x1b[1;5F", "\r"}, true, kDiskWriteFailure, 1, 1,
         "Runtime error 101 at write Veldorin.CfA: No space left on device.", false},
    };
    for (const Case& c : kCases) {
        EditorOnTerminal editor;
        // The frame after burst n goes out once its bytes are read: burst n + 1 is the step.
        TerminalWriteLog log(editor.terminal.SlaveFd(), editor.state->Screen, [&] { return editor.KeysBegun(); });
        if (c.diskFull) SetWriteFaultAfter(0);
        const int code = editor.RunBursts(c.keys);
        SetWriteFaultAfter(-1);
        EXPECT_EQ(code, c.wantExit) << c.name;
        EXPECT_EQ(FileExists(editor.dir / "Veldorin.CfA"), c.wantFile) << c.name;

        TerminalScreen shown;
        ExpectTerminalFollowsModel(log, shown);
        EXPECT_EQ(RowText(shown.Cells, c.row).substr(c.column - 1, c.wantText.size()), c.wantText) << c.name;
        if (c.wantExit == 255) {
            for (int row = 2; row <= kScreenRows; ++row) EXPECT_EQ(RowText(shown.Cells, row), "") << c.name << row;
        }
        // The last write hands the terminal back in its own colours.
        ASSERT_FALSE(log.Writes().empty()) << c.name;
        const std::string& last = log.Writes().back().Bytes;
        const bool handedBack = last.ends_with("\x1b[0m") || last.ends_with(kHandBack);
        EXPECT_TRUE(handedBack) << c.name;
        // One write per key at most: every frame went out whole.
        for (std::size_t burst = 0; burst <= c.keys.size(); ++burst)
            EXPECT_LE(log.CallsIn(burst), 1u) << c.name << ", key " << burst;
    }
}
