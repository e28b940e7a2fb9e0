// Area header files: one coloured .ASC file per processed area beside its
// .BBS file, with the area's most downloaded file and its totals.
#pragma once

#include <cstdint>

#include "file_base.h"
#include "list_writer.h"
#include "run_inputs.h"

// The most downloaded file of the area being processed.
// The area's most downloaded file: its record's bytes as read, kept in one
// copy (a base in ascending download order gives a new best with each
// file), decoded again when the header is written.
struct AreaBest {
    std::uint8_t Record[kFileRecordSize] = {};
    std::uint16_t Count = 0;  // 0: no file was downloaded
};

struct AreaHeaders {
    OutputFile File;
    Text<255> EzyPath;           // where the FileBase tree is
    bool CreditUploader = false;  // the uploader's line is written
    AreaBest Best;
    // A header name held by another account's file that this user may not
    // replace: that header is kept, and the run ends with error 5 once
    // everything else is written.
    bool KeptOthers = false;
};

// Empties AreaBest at the start of a processed area.
void ClearAreaBest(AreaHeaders& headers);

// Offers one counted file record of the area.
void TrackAreaBest(AreaHeaders& headers, const FileRecord& file);

// Writes the area's header file after its records have been read and
// commits it, so it stays whole whatever happens to the run afterwards.
// A header file that is one of the run's inputs or a record file ends the
// run with run-time error 5.
void WriteAreaHeader(AreaHeaders& headers, Console& screen, RunInputs& inputs, const AreaRecord& area,
                     int areaNumber,
                     std::int64_t fileCount, std::int64_t byteCount);
