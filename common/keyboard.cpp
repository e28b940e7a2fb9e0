// Key reading on a terminal in raw mode.
#include "keyboard.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "console.h"
#include "cp437.h"
#include "program_end.h"
#include "system.h"
#include "system_calls.h"
#include "terminfo.h"
#include "text.h"

namespace {

// How long the bytes of one sequence may lie apart. A lone Esc is settled
// after this wait; terminals send a sequence's bytes together.
constexpr int kSequenceWaitMs = 50;
// How often a blocked key read looks for a break.
constexpr int kSignalCheckMs = 250;

// The terminal's settings before raw mode; file-wide so that the exit hook can restore them.
struct termios g_SavedTerminal;
bool g_TerminalSaved = false;
bool g_ExitHookSet = false;

void RestoreTerminal() {
    if (!g_TerminalSaved) return;
    RememberTerminalSettings(nullptr);
    Retried(g_SystemCalls.Tcsetattr)(STDIN_FILENO, TCSADRAIN, &g_SavedTerminal);
    g_TerminalSaved = false;
}

// ---- Keys and their scan codes -------------------------------------------

enum KeyId { kUp, kDown, kLeft, kRight, kHome, kEnd, kPageUp, kPageDown, kInsert, kDelete, kF1, kKeyCount = kF1 + 12 };

// Modifier bits as xterm counts them (its parameter minus one).
constexpr int kShift = 1, kAlt = 2, kCtrl = 4;

struct ScanCodes {
    std::uint8_t Plain, Shift, Ctrl, Alt;
};

// The PC's scan codes per key and modifier; shifted cursor keys give the plain code.
constexpr ScanCodes kScanCodes[kKeyCount] = {
    {72, 72, 141, 152},  {80, 80, 145, 160},  {75, 75, 115, 155},  {77, 77, 116, 157},
    {71, 71, 119, 151},  {79, 79, 117, 159},  {73, 73, 132, 153},  {81, 81, 118, 161},
    {82, 82, 146, 162},  {83, 83, 147, 163},  {59, 84, 94, 104},   {60, 85, 95, 105},
    {61, 86, 96, 106},   {62, 87, 97, 107},   {63, 88, 98, 108},   {64, 89, 99, 109},
    {65, 90, 100, 110},  {66, 91, 101, 111},  {67, 92, 102, 112},  {68, 93, 103, 113},
    {133, 135, 137, 139}, {134, 136, 138, 140},
};

int ScanCode(int key, int modifiers) {
    const ScanCodes& codes = kScanCodes[key];
    if (modifiers & kCtrl) return codes.Ctrl;
    if (modifiers & kAlt) return codes.Alt;
    if (modifiers & kShift) return codes.Shift;
    return codes.Plain;
}

// Alt with a letter or digit gives 0 and the key's scan code, as on the PC.
int AltScanCode(std::uint8_t c) {
    constexpr std::string_view kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    constexpr int kRowStart[] = {16, 30, 44};
    const char upper = UpperAscii(static_cast<char>(c));
    for (int row = 0; row < 3; ++row) {
        const std::size_t at = kRows[row].find(upper);
        if (at != std::string_view::npos) return kRowStart[row] + static_cast<int>(at);
    }
    if (c >= '1' && c <= '9') return 120 + (c - '1');
    if (c == '0') return 129;
    return 0;
}

// The key of "ESC [ n ~" and of rxvt's "ESC [ n ^" / "$" / "@" forms.
int TildeKey(int number) {
    switch (number) {
        case 1: case 7: return kHome;
        case 2: return kInsert;
        case 3: return kDelete;
        case 4: case 8: return kEnd;
        case 5: return kPageUp;
        case 6: return kPageDown;
        case 11: case 12: case 13: case 14: case 15: return kF1 + number - 11;
        case 17: case 18: case 19: case 20: case 21: return kF1 + 5 + number - 17;
        case 23: case 24: return kF1 + 10 + number - 23;
        default: return -1;
    }
}

// The key of a final letter shared by "ESC [" and "ESC O" forms.
int LetterKey(std::uint8_t final) {
    switch (final) {
        case 'A': return kUp;
        case 'B': return kDown;
        case 'C': return kRight;
        case 'D': return kLeft;
        case 'H': return kHome;
        case 'F': return kEnd;
        case 'P': case 'Q': case 'R': case 'S': return kF1 + final - 'P';
        default: return -1;
    }
}

// ---- Escape sequences ----------------------------------------------------

enum class Parse { Incomplete, Key, Ignored, Broken };

struct Decoded {
    int Code = -1;  // the character code, 0 for an extended key, -1 for no key
    int Scan = 0;
};

Parse Extended(Decoded& out, int scan) {
    out.Code = 0;
    out.Scan = scan;
    return Parse::Key;
}

Parse ExtendedKey(Decoded& out, int key, int modifiers) {
    if (key < 0) return Parse::Ignored;
    return Extended(out, ScanCode(key, modifiers));
}

// Decodes the parameters "n" or "n;m" of a sequence; absent numbers are 0.
void ReadParameters(const std::uint8_t* bytes, int from, int to, int& first, int& second) {
    first = second = 0;
    int* target = &first;
    for (int i = from; i < to; ++i) {
        if (bytes[i] == ';') {
            if (target == &second) return;
            target = &second;
        } else if (bytes[i] >= '0' && bytes[i] <= '9' && *target < 1000) {
            *target = *target * 10 + (bytes[i] - '0');
        }
    }
}

int ModifiersOf(int parameter) { return parameter >= 2 ? (parameter - 1) & 7 : 0; }

// Control sequence "ESC [": parameters, intermediates, one final byte.
Parse ParseCsi(const std::uint8_t* bytes, int length, Decoded& out) {
    if (length == 2) return Parse::Incomplete;
    // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
    if (bytes[2] == '[') {
        if (length == 3) return Parse::Incomplete;
        if (bytes[3] >= 'A' && bytes[3] <= 'E') return ExtendedKey(out, kF1 + bytes[3] - 'A', 0);
        return bytes[3] >= 0x40 && bytes[3] <= 0x7E ? Parse::Ignored : Parse::Broken;
    }
    int i = 2;
    while (i < length && bytes[i] >= 0x30 && bytes[i] <= 0x3F) ++i;
    const int parametersEnd = i;
    // rxvt ends shifted keys with "$", which is otherwise an intermediate byte.
    while (i < length && bytes[i] >= 0x20 && bytes[i] <= 0x2F && !(bytes[i] == '$' && i == parametersEnd)) ++i;
    if (i == length) return Parse::Incomplete;
    const std::uint8_t final = bytes[i];
    if (!(final >= 0x40 && final <= 0x7E) && final != '$') return Parse::Broken;
    if (i != parametersEnd) return Parse::Ignored;

    int first = 0, second = 0;
    ReadParameters(bytes, 2, parametersEnd, first, second);
    switch (final) {
        case '~': return ExtendedKey(out, TildeKey(first), ModifiersOf(second));
        case '^': return ExtendedKey(out, TildeKey(first), kCtrl);
        case '$': return ExtendedKey(out, TildeKey(first), kShift);
        case '@': return ExtendedKey(out, TildeKey(first), kCtrl | kShift);
        case 'Z': return Extended(out, 15);  // Shift-Tab
        case 'a': case 'b': case 'c': case 'd': return ExtendedKey(out, LetterKey(final - 'a' + 'A'), kShift);
        default: return ExtendedKey(out, LetterKey(final), ModifiersOf(second));
    }
}

// Single shift "ESC O": the application-mode cursor keys, F1 to F4 and the keypad.
Parse ParseSs3(const std::uint8_t* bytes, int length, Decoded& out) {
    int i = 2;
    while (i < length && bytes[i] >= 0x30 && bytes[i] <= 0x3F) ++i;
    if (i == length) return Parse::Incomplete;
    const std::uint8_t final = bytes[i];
    if (!(final >= 0x40 && final <= 0x7E)) return Parse::Broken;
    int first = 0, second = 0;
    ReadParameters(bytes, 2, i, first, second);
    const int modifiers = ModifiersOf(second != 0 ? second : first);
    if (final == 'M') {  // keypad Enter
        out.Code = 13;
        return Parse::Key;
    }
    if (final >= 'j' && final <= 'y') {  // keypad "*" to "9"
        out.Code = final - 0x40;
        return Parse::Key;
    }
    if (final >= 'a' && final <= 'd') return ExtendedKey(out, LetterKey(final - 'a' + 'A'), kCtrl);  // rxvt
    return ExtendedKey(out, LetterKey(final), modifiers);
}

Parse ParseGeneric(const std::uint8_t* bytes, int length, Decoded& out) {
    if (length == 1) return Parse::Incomplete;
    const std::uint8_t second = bytes[1];
    if (second == '[') return ParseCsi(bytes, length, out);
    if (second == 'O') return length == 2 ? Parse::Incomplete : ParseSs3(bytes, length, out);
    if (second >= 0x20 && second < 0x7F) {
        // Esc and a character at once: the character typed with Alt.
        const int scan = AltScanCode(second);
        return scan != 0 ? Extended(out, scan) : Parse::Ignored;
    }
    return Parse::Broken;
}

Parse ParseSequence(const Keyboard& keyboard, const std::uint8_t* bytes, int length, Decoded& out) {
    bool prefixOfEntry = false;
    for (int i = 0; i < keyboard.TerminfoCount; ++i) {
        const KeySequence& entry = keyboard.Terminfo[i];
        if (entry.Length < length || std::memcmp(entry.Bytes, bytes, static_cast<std::size_t>(length)) != 0) continue;
        if (entry.Length == length) {
            out.Code = entry.Code;
            out.Scan = entry.Scan;
            return Parse::Key;
        }
        prefixOfEntry = true;
    }
    const Parse generic = ParseGeneric(bytes, length, out);
    if ((generic == Parse::Broken || generic == Parse::Ignored) && prefixOfEntry) return Parse::Incomplete;
    return generic;
}

// ---- Input bytes ---------------------------------------------------------

// As a shell reports a program ended by SIGHUP, the signal a lost terminal usually sends.
[[noreturn]] void EndForLostTerminal(Console& console) { EndProgram(console, 128 + SIGHUP); }

// The next input byte; -1 when `timeoutMs` (>= 0) passed without one.
int NextByte(Console& console, Keyboard& keyboard, int timeoutMs) {
    if (keyboard.PushedBack >= 0) {
        const int byte = keyboard.PushedBack;
        keyboard.PushedBack = -1;
        return byte;
    }
    for (;;) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = g_SystemCalls.Poll(&input, 1, timeoutMs >= 0 ? timeoutMs : kSignalCheckMs);
        if (ready < 0 && errno != EINTR) EndForLostTerminal(console);
        if (timeoutMs < 0 || ready < 0) CheckBreak(console);
        if (ready <= 0) {
            if (ready == 0 && timeoutMs >= 0) return -1;
            continue;
        }
        std::uint8_t byte = 0;
        const ssize_t count = g_SystemCalls.Read(STDIN_FILENO, &byte, 1);
        if (count == 1) return byte;
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // End of input or a read error: the terminal has gone away.
        EndForLostTerminal(console);
    }
}

void ReadEscape(Console& console, Keyboard& keyboard, Decoded& out) {
    std::uint8_t bytes[sizeof KeySequence::Bytes];
    int length = 1;
    bytes[0] = 0x1B;
    for (;;) {
        switch (ParseSequence(keyboard, bytes, length, out)) {
            case Parse::Key:
                return;
            case Parse::Ignored:
                out.Code = -1;
                return;
            case Parse::Broken:
                // The byte that broke the sequence is a key of its own; Esc
                // right before a control character or another Esc is the Esc key.
                keyboard.PushedBack = bytes[length - 1];
                out.Code = length == 2 ? 27 : -1;
                return;
            case Parse::Incomplete:
                break;
        }
        if (length == static_cast<int>(sizeof bytes)) {
            out.Code = -1;
            return;
        }
        const int byte = NextByte(console, keyboard, kSequenceWaitMs);
        if (byte < 0) {
            // Nothing followed: a lone Esc; an unfinished sequence is dropped.
            out.Code = length == 1 ? 27 : -1;
            return;
        }
        bytes[length++] = static_cast<std::uint8_t>(byte);
    }
}

// A character typed in a UTF-8 terminal, as its code page 437 code.
void ReadUtf8(Console& console, Keyboard& keyboard, std::uint8_t lead, Decoded& out) {
    const int length = Utf8Length(lead);
    if (length == 0) return;
    std::uint8_t bytes[4] = {lead};
    for (int i = 1; i < length; ++i) {
        const int byte = NextByte(console, keyboard, kSequenceWaitMs);
        if (byte < 0) return;
        if ((byte & 0xC0) != 0x80) {
            keyboard.PushedBack = byte;
            return;
        }
        bytes[i] = static_cast<std::uint8_t>(byte);
    }
    const long code = DecodeUtf8(bytes, length);
    if (code >= 0) out.Code = UnicodeToCp437(static_cast<char32_t>(code));
}

}  // namespace

KeyboardCheck OpenKeyboard(Keyboard& keyboard, int& columns, int& rows) {
    columns = rows = 0;
    if (!IsTerminal(STDIN_FILENO) || !IsTerminal(STDOUT_FILENO)) return KeyboardCheck::NotATerminal;
    // A terminal that does not tell its size is given the benefit of the doubt.
    if (ReadTerminalSize(STDOUT_FILENO, columns, rows) && (columns < kScreenColumns || rows < kScreenRows))
        return KeyboardCheck::TooSmall;
    struct termios raw;
    if (Retried(g_SystemCalls.Tcgetattr)(STDIN_FILENO, &raw) != 0) return KeyboardCheck::NotATerminal;
    g_SavedTerminal = raw;
    // Every key as it is typed, unechoed; Ctrl-C and Ctrl-Z arrive as bytes.
    // Output processing stays on, so line ends still reach column 1.
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (!g_ExitHookSet) {
        std::atexit(RestoreTerminal);
        g_ExitHookSet = true;
    }
    // An end signal puts these settings back too (see the signal table).
    g_TerminalSaved = true;
    RememberTerminalSettings(&g_SavedTerminal);
    if (Retried(g_SystemCalls.Tcsetattr)(STDIN_FILENO, TCSANOW, &raw) != 0) {
        RememberTerminalSettings(nullptr);
        g_TerminalSaved = false;
        return KeyboardCheck::NotATerminal;
    }
    keyboard.TerminfoCount = LoadTerminfoKeys(nullptr, keyboard.Terminfo, kTerminfoKeyCapacity);
    keyboard.EndIsCtrlEnd = true;
    for (int i = 0; i < keyboard.TerminfoCount; ++i)
        if (keyboard.Terminfo[i].Scan == kScanCtrlEnd) keyboard.EndIsCtrlEnd = false;
    keyboard.Open = true;
    return KeyboardCheck::Ready;
}

void CloseKeyboard(Keyboard& keyboard) {
    if (!keyboard.Open) return;
    keyboard.Open = false;
    RestoreTerminal();
}

int ReadKey(Console& console, Keyboard& keyboard) {
    CheckBreak(console);
    // Everything drawn since the last key goes to the terminal as one frame
    // before the wait for the next.
    EndFrame(console);
    if (keyboard.PendingScan >= 0) {
        const int scan = keyboard.PendingScan;
        keyboard.PendingScan = -1;
        return scan;
    }
    for (;;) {
        const int byte = NextByte(console, keyboard, -1);
        Decoded key;
        if (byte == 3) {
            RequestBreak();
            CheckBreak(console);
        } else if (byte == 0x7F || byte == 0x08) {
            key.Code = 8;  // Backspace, whichever byte the terminal sends for it
        } else if (byte == 0) {
            Extended(key, 3);  // Ctrl-@, which the PC reads as 0 and 3
        } else if (byte == 0x1B) {
            ReadEscape(console, keyboard, key);
        } else if (byte < 0x80) {
            key.Code = byte;
        } else {
            ReadUtf8(console, keyboard, static_cast<std::uint8_t>(byte), key);
        }
        if (key.Code < 0) continue;
        if (key.Code == 0) keyboard.PendingScan = key.Scan;
        return key.Code;
    }
}

int LoadTerminfoKeys(const char* terminalName, KeySequence* table, int capacity) {
    struct Capability {
        const char* Name;
        int Key;
        int Modifiers;
    };
    static constexpr Capability kCapabilities[] = {
        {"kcuu1", kUp, 0},      {"kcud1", kDown, 0},     {"kcub1", kLeft, 0},     {"kcuf1", kRight, 0},
        {"khome", kHome, 0},    {"kend", kEnd, 0},       {"kpp", kPageUp, 0},     {"knp", kPageDown, 0},
        {"kich1", kInsert, 0},  {"kdch1", kDelete, 0},   {"kf1", kF1, 0},         {"kf2", kF1 + 1, 0},
        {"kf3", kF1 + 2, 0},    {"kf4", kF1 + 3, 0},     {"kf5", kF1 + 4, 0},     {"kf6", kF1 + 5, 0},
        {"kf7", kF1 + 6, 0},    {"kf8", kF1 + 7, 0},     {"kf9", kF1 + 8, 0},     {"kf10", kF1 + 9, 0},
        {"kf11", kF1 + 10, 0},  {"kf12", kF1 + 11, 0},   {"kUP5", kUp, kCtrl},    {"kDN5", kDown, kCtrl},
        {"kLFT5", kLeft, kCtrl}, {"kRIT5", kRight, kCtrl}, {"kHOM5", kHome, kCtrl}, {"kEND5", kEnd, kCtrl},
        {"kcbt", -1, 0},
    };
    if (!OpenTerminfo(terminalName)) return 0;
    int count = 0;
    for (const Capability& capability : kCapabilities) {
        const char* value = TerminfoString(capability.Name);
        // Only sequences that begin with Esc need decoding; single bytes are read as they are.
        if (value == nullptr || value[0] != 0x1B || count == capacity) continue;
        const std::size_t length = std::strlen(value);
        KeySequence& entry = table[count];
        if (length >= sizeof entry.Bytes) continue;
        std::memcpy(entry.Bytes, value, length);
        entry.Length = static_cast<std::uint8_t>(length);
        entry.Code = 0;
        entry.Scan = static_cast<std::uint8_t>(capability.Key < 0 ? 15 : ScanCode(capability.Key, capability.Modifiers));
        ++count;
    }
    CloseTerminfo();
    return count;
}
