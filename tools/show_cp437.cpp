// show_cp437: prints a CP437 text file (or standard input) as UTF-8, with
// CR LF line ends shown as plain line ends, so a list can be read in a
// Linux terminal while the file itself stays as the BBS needs it.
#include <cstdio>

#include "cp437.h"

int main(int argc, char** argv) {
    std::FILE* in = argc > 1 ? std::fopen(argv[1], "rb") : stdin;
    if (in == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    int c;
    while ((c = std::fgetc(in)) != EOF) {
        if (c == '\r') {
            const int next = std::fgetc(in);
            if (next != '\n') std::fputc('\n', stdout);
            if (next != EOF) std::ungetc(next, in);
            continue;
        }
        if (c == '\n' || c == '\t') {
            std::fputc(c, stdout);
            continue;
        }
        char utf8[4];
        std::fwrite(utf8, 1, Cp437ToUtf8(static_cast<std::uint8_t>(c), utf8), stdout);
    }
    return std::ferror(stdout) || std::fflush(stdout) != 0 ? 1 : 0;
}
