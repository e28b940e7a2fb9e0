// The banner reader: ReadTextLine with the banner's 90-character lines over
// a file made from the input, read as the complete list copies the banner
// (a line, then the end test). Every line is at most 90 characters and holds
// no CR, LF or Ctrl-Z, the lines are those a plain splitter finds, and the
// reading ends. An input starting with a byte of 0xF0 or above gets almost
// 64 KiB of lines put in front, so that line ends and Ctrl-Z fall across the
// file layer's buffer boundary; it is kept rare as such a run is slow.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "dos_file.h"
#include "fuzz_check.h"

namespace {

constexpr std::size_t kBannerLineLength = 90;

HostPath g_Path;

// The file is rewritten for every input: in memory where the machine has
// /dev/shm, as a disk file system may flush a file truncated and rewritten.
void MakeScratch() {
    const std::string path = MakeScratchDirectory("fuzz_text_line") + "/BANNER.TXT";
    FUZZ_CHECK(path.size() < kHostPathCapacity);
    std::memcpy(g_Path.Chars, path.c_str(), path.size() + 1);
    g_Path.Length = path.size();
    g_Path.Valid = true;
}

// The lines as the rules give them: the text ends at the first Ctrl-Z; a line
// ends at CR (with an LF right after it) or at a bare LF; characters past the
// 90th are dropped; a line is read before the end is tested, so an empty
// text is one empty line.
std::vector<std::string> SplitLines(std::string_view text) {
    text = text.substr(0, text.find('\x1A'));
    std::vector<std::string> lines;
    std::size_t at = 0;
    do {
        const std::size_t end = text.find_first_of("\r\n", at);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        lines.emplace_back(text.substr(at, std::min(stop - at, kBannerLineLength)));
        at = stop;
        if (at < text.size()) {
            const bool cr = text[at] == '\r';
            ++at;
            if (cr && at < text.size() && text[at] == '\n') ++at;
        }
    } while (at < text.size());
    return lines;
}

// Lines of 90 characters, then one shorter line, ending exactly at `size`
// with a line end. Returns the lengths of its lines.
std::vector<std::size_t> MakeFill(std::size_t size, std::string& content) {
    std::vector<std::size_t> lengths;
    while (content.size() < size) {
        const std::size_t left = size - content.size();
        const std::size_t length = left >= kBannerLineLength + 2 ? kBannerLineLength : (left >= 2 ? left - 2 : 0);
        content.append(length, 'F');
        content.append(left == 1 ? "\n" : "\r\n");
        lengths.push_back(length);
    }
    return lengths;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (g_Path.Length == 0) MakeScratch();

    std::string content;
    std::vector<std::size_t> fillLengths;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    if (!input.empty() && static_cast<std::uint8_t>(input[0]) >= 0xF0) {
        fillLengths = MakeFill(kFileBufferSize - (input[0] & 0x0F), content);
        input.remove_prefix(1);
    }
    content.append(input);

    FILE* out = std::fopen(g_Path.Chars, "wb");
    FUZZ_CHECK(out != nullptr);
    FUZZ_CHECK(std::fwrite(content.data(), 1, content.size(), out) == content.size());
    FUZZ_CHECK(std::fclose(out) == 0);

    // After the fill's last line the end test comes first: an input that is
    // empty up to its Ctrl-Z adds no line.
    std::vector<std::string> want;
    if (fillLengths.empty() || input.substr(0, input.find('\x1A')).size() > 0) want = SplitLines(input);

    static DosFile file;  // 64 KiB of buffer: kept off the stack
    FUZZ_CHECK(OpenRegularFile(file, g_Path) == kDosOk);
    const std::string fillLine(kBannerLineLength, 'F');
    std::size_t count = 0;
    do {
        Text<kBannerLineLength> line;
        FUZZ_CHECK(ReadTextLine(file, line) == kDosOk);
        FUZZ_CHECK(line.Length <= kBannerLineLength);
        const std::string_view got = line.View();
        FUZZ_CHECK(got.find_first_of("\r\n\x1A") == std::string_view::npos);
        FUZZ_CHECK(count < fillLengths.size() + want.size());
        if (count < fillLengths.size()) {
            FUZZ_CHECK(got == std::string_view(fillLine).substr(0, fillLengths[count]));
        } else {
            FUZZ_CHECK(got == want[count - fillLengths.size()]);
        }
        ++count;
    } while (!AtEndOfText(file));
    FUZZ_CHECK(count == fillLengths.size() + want.size());
    FUZZ_CHECK(CloseFile(file) == kDosOk);
    return 0;
}
