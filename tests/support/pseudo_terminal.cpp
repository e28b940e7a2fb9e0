// The pseudo-terminal, the write log and the replaying terminal of the tests.
#include "pseudo_terminal.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "code_page_437.h"
#include "cp437.h"
#include "system.h"
#include "test_support.h"

// Captures what the console code sends to a terminal and replays it to see whether the screen
// matches the program's own model. PseudoTerminal supplies the device and collects its output on a
// thread until Finish. TerminalWriteLog hooks into the write calls and stores the bytes of each
// with a snapshot of the Console at that moment. ExpectTerminalFollowsModel feeds those bytes to a
// TerminalScreen, a small terminal emulator, and compares it with the snapshot after every write.
PseudoTerminal::PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) throw std::runtime_error("no pseudo-terminal");
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    if (slave_ < 0) throw std::runtime_error("cannot open the pseudo-terminal's slave side");
    struct winsize size {};
    size.ws_col = kScreenColumns;
    size.ws_row = kScreenRows;
    ioctl(slave_, TIOCSWINSZ, &size);
    struct termios settings;
    if (tcgetattr(slave_, &settings) == 0) {
        // Raw mode stops the line discipline from turning "\n" into "\r\n" and from echoing, so
        // the reader gets the bytes as written.
        cfmakeraw(&settings);
        tcsetattr(slave_, TCSANOW, &settings);
    }
    // Reading runs alongside the test because a pseudo-terminal buffers little: with nobody
    // reading, a long output would block its writer.
    reader_ = std::thread([this] {
        char buffer[4096];
        for (;;) {
            const ssize_t got = read(master_, buffer, sizeof buffer);
            if (got > 0) {
                received_.append(buffer, static_cast<std::size_t>(got));
                continue;
            }
            if (got < 0 && errno == EINTR) continue;
            return;  // EIO once the slave side is closed and everything is read
        }
    });
}

// Finish has to come first: the reader thread still uses `master_` until it is joined.
PseudoTerminal::~PseudoTerminal() {
    Finish();
    close(master_);
}

// Closing the slave side is what ends the reader's loop, so it precedes the join; another open
// descriptor of that side would keep the join waiting. `received_` belongs to the thread until
// then. A second call skips both steps and returns the same text.
std::string PseudoTerminal::Finish() {
    if (slave_ >= 0) close(slave_);
    slave_ = -1;
    if (reader_.joinable()) reader_.join();
    return received_;
}

TerminalWriteLog::TerminalWriteLog(int fd, const Console& console, std::function<std::size_t()> step)
    : fd_(fd), console_(console), step_(std::move(step)) {
    // The observer keeps a pointer to this object, so the destructor must unhook it before a later
    // write could reach a dead log.
    SetWriteObserver(&TerminalWriteLog::Observe, this);
}

TerminalWriteLog::~TerminalWriteLog() { SetWriteObserver(nullptr, nullptr); }

void TerminalWriteLog::Observe(void* context, int fd, const char* bytes, std::size_t, long result) {
    auto& log = *static_cast<TerminalWriteLog*>(context);
    if (fd != log.fd_) return;
    // A failed write is logged too, with no bytes, so CallsIn counts it.
    TerminalWrite& write = log.writes_.emplace_back();
    // Only the accepted part counts: of 100 bytes offered and 60 taken, 60 are logged.
    if (result > 0) write.Bytes.assign(bytes, static_cast<std::size_t>(result));
    write.Step = log.step_();
    // Copied because the model moves on before the log is replayed.
    std::memcpy(write.Model, log.console_.Cells, sizeof write.Model);
    write.Column = log.console_.Column;
    write.Row = log.console_.Row;
}

std::size_t TerminalWriteLog::Bytes() const {
    std::size_t total = 0;
    for (const TerminalWrite& write : writes_) total += write.Bytes.size();
    return total;
}

std::size_t TerminalWriteLog::CallsIn(std::size_t step) const {
    std::size_t calls = 0;
    for (const TerminalWrite& write : writes_) calls += write.Step == step;
    return calls;
}

std::size_t TerminalWriteLog::BytesIn(std::size_t step) const {
    std::size_t bytes = 0;
    for (const TerminalWrite& write : writes_)
        if (write.Step == step) bytes += write.Bytes.size();
    return bytes;
}

namespace {

// The PC's colour numbers and the terminal's ANSI ones are each other's
// image under the same exchange of red and blue.
constexpr int kPcColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

TerminalScreen::TerminalScreen() {
    for (auto& row : Cells)
        for (auto& cell : row) cell = Cell{' ', 0x07};
}

// The column stays as it is. On the last row the screen scrolls: the top row is lost and the new
// bottom row takes the current colour, not 0x07.
void TerminalScreen::LineFeed() {
    if (Row < kScreenRows) {
        ++Row;
        return;
    }
    std::memmove(Cells[0], Cells[1], sizeof(Cell) * kScreenColumns * (kScreenRows - 1));
    for (auto& cell : Cells[kScreenRows - 1]) cell = Cell{' ', Attr};
}

// Terminals disagree on where the cursor is once the last column is filled, so output relying on
// it is a test failure. Only an absolute move (final H) clears the flag.
void TerminalScreen::ExpectKnownCursor(const char* what) {
    if (CursorUnknown) ADD_FAILURE() << what << " after a character in column 80, where terminals differ";
}

void TerminalScreen::Put(std::uint8_t character) {
    ExpectKnownCursor("a character");
    Cells[Row - 1][Column - 1] = Cell{character, Attr};
    if (Column == kScreenColumns) {
        CursorUnknown = true;
    } else {
        ++Column;
    }
}

void TerminalScreen::ControlSequence(std::string_view parameters, char final) {
    std::vector<int> numbers;
    // Tells a parameter left out from one written: ";5" gives row 1 and column 5.
    std::vector<bool> given;
    int value = 0;
    bool any = false;
    for (char c : parameters) {
        if (c == ';') {
            numbers.push_back(value);
            given.push_back(any);
            value = 0;
            any = false;
        } else if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            any = true;
        } else {
            ADD_FAILURE() << "unexpected parameter byte in ESC [" << parameters << final;
            return;
        }
    }
    // The last parameter has no semicolon behind it. Adding it here also means `numbers` has at
    // least one entry, which case 'J' relies on.
    numbers.push_back(value);
    given.push_back(any);
    auto number = [&](std::size_t i) { return i < numbers.size() && given[i] && numbers[i] != 0 ? numbers[i] : 1; };
    if (final == 'H') {
        Row = std::min(number(0), kScreenRows);
        Column = std::min(number(1), kScreenColumns);
        CursorUnknown = false;
        return;
    }
    // Colours and clearing do not depend on the cursor, and H has already returned.
    if (final != 'm' && final != 'J') ExpectKnownCursor("a relative cursor move");
    switch (final) {
        case 'A': Row = std::max(1, Row - number(0)); return;
        case 'B': Row = std::min(kScreenRows, Row + number(0)); return;
        case 'C': Column = std::min(kScreenColumns, Column + number(0)); return;
        case 'D': Column = std::max(1, Column - number(0)); return;
        case 'J':
            if (numbers[0] != 2) break;
            for (auto& row : Cells)
                for (auto& cell : row) cell = Cell{' ', Attr};
            return;
        case 'm':
            // Applied left to right: "0;97;44" gives 0x07, then 0x0F, then 0x1F. An omitted
            // parameter counts as 0 and resets the colour.
            for (int n : numbers) {
                if (n == 0) {
                    Attr = 0x07;
                } else if (n >= 30 && n <= 37) {
                    // Replaces all four foreground bits, so a bright colour set earlier becomes a
                    // dark one.
                    Attr = static_cast<std::uint8_t>((Attr & 0xF0) | kPcColor[n - 30]);
                } else if (n >= 90 && n <= 97) {
                    Attr = static_cast<std::uint8_t>((Attr & 0xF0) | (8 + kPcColor[n - 90]));
                } else if (n >= 40 && n <= 47) {
                    Attr = static_cast<std::uint8_t>((Attr & 0x0F) | (kPcColor[n - 40] << 4));
                } else {
                    ADD_FAILURE() << "unexpected colour " << n;
                }
            }
            return;
        default:
            break;
    }
    ADD_FAILURE() << "unexpected sequence ESC [" << parameters << final;
}

// `pending_` outlives the call, so a sequence or character split between two writes is completed
// by the next one.
void TerminalScreen::Feed(std::string_view bytes) {
    for (char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (!pending_.empty() && pending_[0] == '\x1b') {
            pending_.push_back(c);
            // The second byte is tested apart because '[' itself lies in the range of final bytes
            // below.
            if (pending_.size() == 2) {
                if (c != '[') {
                    ADD_FAILURE() << "unexpected sequence ESC " << c;
                    pending_.clear();
                }
            } else if (byte >= 0x40 && byte <= 0x7E) {
                // Drops ESC, '[' and the final byte: the 7 bytes of ESC [5;10H leave "5;10". The
                // view points into `pending_`, so clearing has to wait.
                ControlSequence(std::string_view(pending_).substr(2, pending_.size() - 3), c);
                pending_.clear();
            }
            continue;
        }
        if (!pending_.empty()) {
            pending_.push_back(c);
            const auto lead = static_cast<std::uint8_t>(pending_[0]);
            if (static_cast<int>(pending_.size()) < Utf8Length(lead)) continue;
            const long code = DecodeUtf8(reinterpret_cast<const std::uint8_t*>(pending_.data()), Utf8Length(lead));
            // Looked up in the tests' own table, so a wrong entry in the program's table shows as
            // a wrong cell. The bytes E2 94 80 decode to U+2500 and become 0xC4.
            const int character = code < 0 ? -1 : CodePage437ByteOf(static_cast<char32_t>(code));
            if (character < 0) {
                ADD_FAILURE() << "a character the PC screen cannot show";
            } else {
                Put(static_cast<std::uint8_t>(character));
            }
            pending_.clear();
            continue;
        }
        if (byte == 0x1b || byte >= 0x80) {
            if (byte >= 0x80 && Utf8Length(byte) < 2) ADD_FAILURE() << "a broken UTF-8 character";
            pending_.push_back(c);
        } else if (byte >= 0x20 && byte < 0x7F) {
            Put(byte);
        } else if (byte == '\r' || byte == '\n' || byte == '\b') {
            ExpectKnownCursor("a cursor movement by control character");
            if (byte == '\r') Column = 1;
            if (byte == '\n') LineFeed();
            if (byte == '\b' && Column > 1) --Column;
        } else {
            ADD_FAILURE() << "unexpected control byte " << static_cast<int>(byte);
        }
    }
}

std::string TerminalScreen::DifferenceFrom(const Cell (&model)[kScreenRows][kScreenColumns], int column, int row,
                                           bool withCursor) const {
    for (int r = 0; r < kScreenRows; ++r) {
        for (int c = 0; c < kScreenColumns; ++c) {
            const Cell& shown = Cells[r][c];
            const Cell& want = model[r][c];
            if (shown.Char == want.Char && shown.Attr == want.Attr) continue;
            return "column " + std::to_string(c + 1) + " of row " + std::to_string(r + 1) + ": the terminal shows " +
                   std::to_string(shown.Char) + "/" + std::to_string(shown.Attr) + ", the model holds " +
                   std::to_string(want.Char) + "/" + std::to_string(want.Attr);
        }
    }
    // An unknown cursor counts as a difference even if its numbers agree with the model's.
    if (withCursor && (Column != column || Row != row || CursorUnknown))
        return "cursor at " + std::to_string(Column) + "," + std::to_string(Row) + (CursorUnknown ? " or beyond" : "") +
               ", the model's at " + std::to_string(column) + "," + std::to_string(row);
    return "";
}

std::string RowText(const Cell (&cells)[kScreenRows][kScreenColumns], int row) {
    std::string text;
    for (const Cell& cell : cells[row - 1]) text.push_back(static_cast<char>(cell.Char));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// `shown` is carried from write to write and left in its final state for the caller, so it must
// start out as the terminal stood before the first logged write.
void ExpectTerminalFollowsModel(const TerminalWriteLog& log, TerminalScreen& shown) {
    const auto& writes = log.Writes();
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const TerminalWrite& write = writes[i];
        shown.Feed(write.Bytes);
        // The last write is held to its cells alone; the cursor is compared after the earlier
        // ones.
        EXPECT_EQ(shown.DifferenceFrom(write.Model, write.Column, write.Row, i + 1 < writes.size()), "")
            << "after write " << i + 1 << " of " << writes.size() << " (step " << write.Step << ")";
    }
}
