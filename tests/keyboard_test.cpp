// Key reading: terminal byte sequences decoded into the PC's key codes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console.h"
#include "test_support.h"
#include "keyboard.h"
#include "program_end.h"

namespace {

struct Reader {
    std::unique_ptr<Console> console = std::make_unique<Console>();
    std::unique_ptr<Keyboard> keyboard = std::make_unique<Keyboard>();
    std::string output;
    ScreenCapture capture{output};
    int EndCode = 0;
    Reader() {
        InitConsole(*console, ConsoleMode::Plain);
    }
    // Every code ReadKey gives for the bursts, until they are used up.
    std::vector<int> ReadAll(const std::vector<std::string_view>& bursts) {
        const KeyScript script(std::vector<std::string>(bursts.begin(), bursts.end()));
        std::vector<int> codes;
        try {
            for (;;) codes.push_back(ReadKey(*console, *keyboard));
        } catch (const ProgramEnd& end) {
            EndCode = end.Code;
        }
        return codes;
    }
};

using Codes = std::vector<int>;

}  // namespace

TEST(KeyDecoding, TerminalSequencesGiveThePcCodes) {
    struct Case { const char* terminal; std::string_view bytes; Codes want; };
    const Case kCases[] = {
        // As tmux sends them, with and without application cursor keys.
        {"tmux", "\x1b[B", {0, 80}},       {"tmux", "\x1bOB", {0, 80}},
        {"tmux", "\x1b[A", {0, 72}},       {"tmux", "\x1bOA", {0, 72}},
        {"tmux", "\x1bOP", {0, 59}},       {"tmux", "\x1b[1;5F", {0, 117}},
        {"tmux", "\x7f", {8}},             {"tmux", "\r", {13}},
        // xterm and its descendants.
        {"xterm", "\x08", {8}},            {"xterm", "\x1b[H", {0, 71}},
        {"xterm", "\x1b[F", {0, 79}},      {"xterm", "\x1b[D", {0, 75}},
        {"xterm", "\x1b[C", {0, 77}},      {"xterm", "\x1b[4;5~", {0, 117}},
        {"xterm", "\x1b[1;2P", {0, 84}},   {"xterm", "\x1b[24~", {0, 134}},
        {"xterm", "\x1b[Z", {0, 15}},      {"xterm", "\x1bOM", {13}},
        // PuTTY and rxvt.
        {"putty", "\x1b[11~", {0, 59}},    {"putty", "\x1b[4~", {0, 79}},
        {"rxvt", "\x1b[8^", {0, 117}},     {"rxvt", "\x1b[7~", {0, 71}},
        {"rxvt", "\x1bOa", {0, 141}},      {"rxvt", "\x1b[2$", {0, 82}},
        // The Linux console's function keys.
        {"linux", "\x1b[[A", {0, 59}},     {"linux", "\x1b[[E", {0, 63}},
        // Esc with a letter in one burst is Alt and the letter.
        {"any", "\x1b" "a", {0, 30}},
        // Ctrl-@ reads as 0 and 3; other control characters as their codes.
        {"any", std::string_view("\0", 1), {0, 3}}, {"any", "\t", {9}},
        // Unknown or broken sequences are dropped; the byte that broke one stays a key.
        {"any", "\x1b[99~x", {'x'}},       {"any", "\x1b[1\rz", {13, 'z'}},
        {"any", "\x1b\x1b[A", {27, 0, 72}},
    };
    for (const auto& c : kCases) {
        Reader reader;
        EXPECT_EQ(reader.ReadAll({c.bytes}), c.want) << c.terminal << " " << testing::PrintToString(std::string(c.bytes));
        EXPECT_EQ(reader.EndCode, kKeysUsedUp);
    }
}

TEST(KeyDecoding, LoneEscIsSettledByThePauseAfterIt) {
    Reader reader;
    EXPECT_EQ(reader.ReadAll({"\x1b", "a", "\x1b", "\x1b[B"}), (Codes{27, 'a', 27, 0, 80}));
    // An unfinished sequence cut off by a pause is dropped.
    Reader cut;
    EXPECT_EQ(cut.ReadAll({"\x1b[1;", "q"}), (Codes{'q'}));
}

TEST(KeyDecoding, Utf8InputArrivesAsCodePage437) {
    Reader reader;
    // é is 130, ▒ 177, ß 225; the euro sign and a stray continuation byte have no code.
    EXPECT_EQ(reader.ReadAll({"a\xc3\xa9", "\xe2\x96\x92\xe2\x82\xac\x80\xc3\x9f"}), (Codes{'a', 130, 177, 225}));
    // A character cut off by a pause is dropped; the byte that broke one is read again.
    Reader cut;
    EXPECT_EQ(cut.ReadAll({"\xc3", "\xe2\x96z"}), (Codes{'z'}));
}

TEST(KeyDecoding, TerminfoSequencesAreTriedFirst) {
    Reader reader;
    // A terminal whose F1 sends a sequence outside the usual grammar.
    KeySequence& entry = reader.keyboard->Terminfo[0];
    std::memcpy(entry.Bytes, "\x1b\x01z", 3);
    entry.Length = 3;
    entry.Scan = 59;
    reader.keyboard->TerminfoCount = 1;
    EXPECT_EQ(reader.ReadAll({"\x1b\x01z", "\x1b\x01q"}), (Codes{0, 59, 'q'}));
}

TEST(KeyDecoding, TerminfoEntriesLoadFromTheDatabase) {
    KeySequence table[kTerminfoKeyCapacity];
    const int count = LoadTerminfoKeys("xterm", table, kTerminfoKeyCapacity);
    ASSERT_GT(count, 0) << "no terminfo entry for xterm";
    auto scanOf = [&](std::string_view bytes) {
        for (int i = 0; i < count; ++i)
            if (std::string_view(table[i].Bytes, table[i].Length) == bytes) return static_cast<int>(table[i].Scan);
        return -1;
    };
    EXPECT_EQ(scanOf("\x1bOA"), 72);
    EXPECT_EQ(scanOf("\x1bOP"), 59);
    EXPECT_EQ(scanOf("\x1b[1;5F"), 117);
    EXPECT_EQ(LoadTerminfoKeys("no-such-terminal-here", table, kTerminfoKeyCapacity), 0);
}

TEST(KeyDecoding, CtrlCIsCtrlBreak) {
    Reader reader;
    GotoXY(*reader.console, 30, 7);
    EXPECT_EQ(reader.ReadAll({"ab\x03z"}), (Codes{'a', 'b'}));
    EXPECT_EQ(reader.EndCode, 255);
    EXPECT_EQ(reader.console->Cells[6][29].Char, '^');
    EXPECT_EQ(reader.console->Cells[6][30].Char, 'C');
    EXPECT_EQ(reader.console->Row, 8);
    EXPECT_EQ(reader.console->Column, 1);
}

TEST(KeyDecoding, ScriptedKeyCodesAndTheSecondCodeOfAnExtendedKey) {
    Reader reader;
    const KeyBursts keys = BurstsOfCodes({'x', 0, 80});
    EXPECT_EQ(reader.ReadAll(std::vector<std::string_view>(keys.Bursts.begin(), keys.Bursts.end())), (Codes{'x', 0, 80}));
    EXPECT_EQ(reader.EndCode, kKeysUsedUp);
}
