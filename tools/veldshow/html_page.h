// The web page of header and list files: one self-contained HTML5 document in
// UTF-8, written as it goes, so a list of any size takes the same memory.
//
// The page has a dark background, a monospace font and a style sheet with one
// class per PC colour: foregrounds f0 to ff, backgrounds b0 to b7 (the blink
// bit is not shown), as on the terminal. It holds no script and refers to
// nothing outside itself, and its security policy forbids both, so a browser
// runs and loads nothing whatever a file holds. The page's title stands in
// the title and a first heading; every file follows under a heading with its
// name, its text in a <pre>. Every character of the files, the names and the
// title is escaped.
#pragma once

#include <cstdint>
#include <string_view>

#include "show_output.h"

// The head with its style sheet and the opening of the body. `title` is
// UTF-8 as given on the command line.
void BeginPage(ShowOutput& output, std::string_view title);

// A file's heading (its name, UTF-8) and the start of its text.
void BeginPageSection(ShowOutput& output, std::string_view name);
void EndPageSection(ShowOutput& output);

void EndPage(ShowOutput& output);

// One code page 437 byte as its character, escaped.
void EmitHtmlGlyph(ShowOutput& output, std::uint8_t byte);

// The start of a span in a PC colour attribute (background, foreground).
void EmitHtmlColour(ShowOutput& output, int attr);
void EndHtmlColour(ShowOutput& output);
