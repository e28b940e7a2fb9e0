// The preview tool's output: standard output for the shown text, standard
// error for messages, written through the platform layer; tests
// collect both streams in strings instead.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct ShowOutput {
    char Out[16384];
    std::size_t OutLength = 0;
    bool OutputFailed = false;  // a write to standard output failed (a full disk, a closed pipe)
    std::string* Capture = nullptr;       // tests: the shown text goes here
    std::string* ErrorCapture = nullptr;  // tests: the messages go here
};

// Appends bytes for standard output, writing the buffer out when it fills.
void EmitOutput(ShowOutput& output, std::string_view bytes);

// Writes out what is buffered. Returns false when any write to standard output failed.
bool FlushOutput(ShowOutput& output);

// Writes one message line to standard error at once: message, then detail
// (a name the user gave), then a line end.
void WriteMessage(ShowOutput& output, std::string_view message, std::string_view detail = {});
