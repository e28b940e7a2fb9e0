// Area header files: one coloured .ASC file per processed area beside its
// .BBS file, with the area's most downloaded file and its totals.
#pragma once

#include <cstdint>

#include "file_base.h"
#include "text.h"

struct GeneratorState;

// The most downloaded file of the area being processed.
struct AreaBest {
    Text<12> FileName;
    std::uint16_t Count = 0;
    Text<50> Description;
    std::int32_t Size = 0;
    Text<35> Uploader;
};

// Empties AreaBest at the start of a processed area.
void ClearAreaBest(GeneratorState& state);

// Offers one counted file record of the area.
void TrackAreaBest(GeneratorState& state, const FileRecord& file);

// Writes the area's header file after its records have been read.
void WriteAreaHeader(GeneratorState& state, const AreaRecord& area, int areaNumber, std::int64_t fileCount,
                     std::int64_t byteCount);
