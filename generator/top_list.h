// The top downloads list: the ranking of the most downloaded files of every
// processed area, kept during the scan and written as a boxed list at the end.
#pragma once

#include <cstdint>
#include <string_view>

#include "file_base.h"
#include "list_writer.h"

// Entries 1 to TopEntries are ranked; the entry behind the last ranked one is
// the overflow place that takes what falls off the end.
constexpr int kTopTableEntries = 101;

// Nothing limits TopEntries in the configuration; the table has room for 100
// ranked entries and the overflow place, so a larger value ranks and lists 100.
constexpr int kMostRankedEntries = kTopTableEntries - 1;

// The ranking is a ring of places, place 1 (the leader) at Head: a newcomer
// goes in by moving the shorter side of the ranking one place, so a new
// leader, as each file of a base in ascending download order is, moves
// nothing. A place holds its count and the slot of its name and description,
// which stay where they were written until their slot is given to a newcomer:
// the record's bytes of both fields, copied as one block and decoded when
// the list is written.
constexpr int kTopRingPlaces = 128;  // a power of two above kTopTableEntries
static_assert(kTopRingPlaces > kTopTableEntries && (kTopRingPlaces & (kTopRingPlaces - 1)) == 0);

struct TopPlace {
    std::uint16_t Count = 0;
    std::uint8_t Slot = 0;
};

struct TopEntryTexts {
    std::uint8_t Fields[kFileTextFieldsSize] = {};
};

struct TopTable {
    TopPlace Places[kTopRingPlaces] = {};
    int Head = 0;
    TopEntryTexts Texts[kTopRingPlaces];  // by slot
    TopTable() {
        for (int i = 0; i < kTopRingPlaces; ++i) Places[i].Slot = static_cast<std::uint8_t>(i);
    }
};

// Place 1 to kTopTableEntries of the ranking: its count, name and description.
inline const TopPlace& RankedPlace(const TopTable& table, int place) {
    return table.Places[(table.Head + place - 1) & (kTopRingPlaces - 1)];
}
inline std::uint16_t RankedCount(const TopTable& table, int place) { return RankedPlace(table, place).Count; }
inline std::string_view RankedName(const TopTable& table, int place) {
    return GetTextView<kFileNameCapacity>(table.Texts[RankedPlace(table, place).Slot].Fields, 0);
}
// A place no file has filled (no file enters with 0 downloads) shows no
// description; a file's shows "Not Described Yet" where it has none.
inline std::string_view RankedDescription(const TopTable& table, int place) {
    const TopPlace& ranked = RankedPlace(table, place);
    const std::string_view description = GetTextView<kFileDescriptionCapacity>(table.Texts[ranked.Slot].Fields, 13);
    return ranked.Count == 0 ? description : ShownDescription(description);
}

struct TopList {
    OutputFile List;
    Text<50> Name;    // TopList
    int Entries = 0;  // TopEntries, at most kMostRankedEntries; set by SetTopEntries
    // The count a file must exceed to enter: the last ranked entry's. A
    // ranking of no entries takes no file: no count exceeds 65,535.
    std::uint16_t CountToBeat = 0xFFFF;
    // MinSecurity: the list, which every caller may fetch, never names a file
    // of an area above it, header-only under /HEADER as that area may be.
    std::int16_t SecurityCeiling = 0;
    TopTable Table;
};

// Sets the number of ranked entries, TopEntries held to the table's room.
void SetTopEntries(TopList& top, int entries);

// Puts the file in its place in the ranking, which it enters.
void PlaceFile(TopList& top, const FileRecord& file);

// Offers one counted file record to the ranking. Inline: every file passes
// here, and most rank no higher than the last entry.
inline void RankFile(TopList& top, const FileRecord& file) {
    // Strict: a tie with the last ranked entry stays out, and so does every 0.
    if (file.FileDownloads > top.CountToBeat) PlaceFile(top, file);
}

// Creates the list file, writes the ranking and commits it.
void WriteTopList(TopList& top, Console& screen);
