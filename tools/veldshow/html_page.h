// The web page of header and list files: one self-contained HTML5 document in
// UTF-8, written as it goes, so a list of any size takes the same memory.
//
// The page has a dark background, a monospace font and a style sheet with one
// class per PC colour: foregrounds f0 to ff, backgrounds b0 to b7 (the blink
// bit is not shown), as on the terminal. It holds no script and refers to
// nothing outside itself, and its security policy forbids both, so a browser
// runs and loads nothing whatever a file holds. The page's title stands in
// the title and a first heading; several files get a contents list of links
// to their sections; every file follows under a heading of its own, its text
// in a <pre>. Every character of the files, the headings and the title is
// escaped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "show_output.h"

// A file's section of the page: its heading (UTF-8) and the anchor the
// contents list links to.
struct PageSection {
    std::string Heading;
    std::string Anchor;
};

// The heading of a file as named on the command line: its name without the
// directories and the drive in front of it, so that the page never tells
// where the files lie on the server.
std::string_view PageFileName(std::string_view name);

// The sections of the given headings, in order, each with an anchor made of
// its heading and told apart from every earlier one by a number, so that two
// files of the same name get a link each.
std::vector<PageSection> PlanPageSections(const std::vector<std::string>& headings);

// The head with its style sheet, the opening of the body and, for more than
// one section, the contents list. `title` is UTF-8 as given on the command line.
void BeginPage(ShowOutput& output, std::string_view title, const std::vector<PageSection>& sections);

// A file's heading and the start of its text.
void BeginPageSection(ShowOutput& output, const PageSection& section);
void EndPageSection(ShowOutput& output);

void EndPage(ShowOutput& output);

// One code page 437 byte as its character, escaped.
void EmitHtmlGlyph(ShowOutput& output, std::uint8_t byte);

// The start of a span in a PC colour attribute (background, foreground).
void EmitHtmlColour(ShowOutput& output, int attr);
void EndHtmlColour(ShowOutput& output);
