// The top downloads list: the ranking of the most downloaded files of every
// processed area, kept during the scan and written as a boxed list at the end.
#pragma once

#include <cstdint>

#include "file_base.h"
#include "text.h"

struct GeneratorState;

// Entries 1 to TopEntries are ranked; the entry behind the last ranked one is
// the overflow slot that takes what falls off the end. Index 0 is unused.
constexpr int kTopTableEntries = 101;

struct TopTable {
    Text<12> FileName[kTopTableEntries + 1];
    Text<50> Description[kTopTableEntries + 1];
    std::uint16_t Count[kTopTableEntries + 1] = {};
    Text<10> CountText[kTopTableEntries + 1];
};

// Offers one counted file record to the ranking.
void RankFile(GeneratorState& state, const FileRecord& file);

// Writes the list file named by TopList; nothing when it is empty.
void WriteTopList(GeneratorState& state);
