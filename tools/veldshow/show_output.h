// The preview tool's output: standard output (or the file named by -o) for
// the shown text, standard error for messages, written through the platform
// layer; tests collect both streams in strings instead.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct DosFile;

struct ShowOutput {
    char Out[16384];
    std::size_t OutLength = 0;
    bool OutputFailed = false;  // a write failed (a full disk, a closed pipe)
    int FileError = 0;          // the DOS error of the failed write to File
    DosFile* File = nullptr;    // set: the text goes to this file instead of standard output
    std::string* Capture = nullptr;       // tests: the shown text goes here
    std::string* ErrorCapture = nullptr;  // tests: the messages go here
};

// Appends bytes for the output, writing the buffer out when it fills.
void EmitOutput(ShowOutput& output, std::string_view bytes);

// Writes out what is buffered. Returns false when any write of the output failed.
bool FlushOutput(ShowOutput& output);

// Writes one message line to standard error at once: message, then detail
// (a name the user gave), then a line end.
void WriteMessage(ShowOutput& output, std::string_view message, std::string_view detail = {});

// True when the text goes to a terminal that should get colours: standard
// output is a terminal, NO_COLOR is unset or empty, and TERM is set and is
// not "dumb", as ls, grep and git decide it.
bool OutputTakesColours(const ShowOutput& output);
