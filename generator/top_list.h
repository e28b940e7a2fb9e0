// The top downloads list: the ranking of the most downloaded files of every
// processed area, kept during the scan and written as a boxed list at the end.
#pragma once

#include <cstdint>

#include "file_base.h"
#include "list_writer.h"

// Entries 1 to TopEntries are ranked; the entry behind the last ranked one is
// the overflow slot that takes what falls off the end. Index 0 is unused.
constexpr int kTopTableEntries = 101;

// Nothing limits TopEntries in the configuration; the table has room for 100
// ranked entries and the overflow slot, so a larger value ranks and lists 100.
constexpr int kMostRankedEntries = kTopTableEntries - 1;

struct TopTable {
    Text<12> FileName[kTopTableEntries + 1];
    Text<50> Description[kTopTableEntries + 1];
    std::uint16_t Count[kTopTableEntries + 1] = {};
};

struct TopList {
    OutputFile List;
    Text<50> Name;    // TopList
    int Entries = 0;  // TopEntries, at most kMostRankedEntries
    // MinSecurity: the list, which every caller may fetch, never names a file
    // of an area above it, header-only under /HEADER as that area may be.
    std::int16_t SecurityCeiling = 0;
    TopTable Table;
};

// Offers one counted file record to the ranking.
void RankFile(TopList& top, const FileRecord& file);

// Creates the list file, writes the ranking and commits it.
void WriteTopList(TopList& top, Console& screen);
