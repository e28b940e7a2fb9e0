// The BBS's file base as the generator reads it: the area records of
// FILES.EZY, the file records of each area's FileNNN.BBS, the packed file
// date, the area's paths, and the date and kilobyte texts of the lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dos_path.h"
#include "record.h"
#include "text.h"

struct GeneratorState;

constexpr std::size_t kAreaRecordSize = 54;
constexpr std::size_t kFileRecordSize = 110;

// Area numbers that have a record file: FileBase\Area1 to FileBase\Area4 by hundreds.
constexpr int kHighestAreaWithPath = 400;

struct AreaRecord {
    Text<30> AreaName;              // offset 0; empty: the record defines no area
    std::uint8_t AreaFlags = 0;     // offset 31; bit 4 admits the area to the lists
    std::uint8_t AreaGroup = 0;     // offset 33; compared as stored
    std::uint16_t AreaSecurity = 0; // offset 42
};

// A file record as the scan hands it on: its 110 bytes as read, with the
// numbers every record needs decoded from them. The texts stay in the bytes
// and are read from there where they are used (the name and description by
// the line of every listed file; the ranking and the area best copy them,
// the uploader too, only for a file they take), so most records are never
// copied at all.
struct FileRecord {
    std::uint8_t* Bytes = nullptr;    // kFileRecordSize bytes
    std::int32_t FileSize = 0;        // offset 64
    std::uint16_t FileDate = 0;       // offset 68, packed
    std::uint8_t FileFlags = 0;       // offset 70; bit 5 hides the record
    std::uint16_t FileDownloads = 0;  // offset 108
};

// Where the record's texts are and their capacities.
constexpr std::size_t kFileNameOffset = 0, kFileNameCapacity = 12;
constexpr std::size_t kFileDescriptionOffset = 13, kFileDescriptionCapacity = 50;
constexpr std::size_t kFileUploaderOffset = 72, kFileUploaderCapacity = 35;

// The record's texts, a length byte above the capacity read as the capacity.
inline std::string_view GetFileName(const FileRecord& file) {
    return GetTextView<kFileNameCapacity>(file.Bytes, kFileNameOffset);
}
inline std::string_view GetFileDescription(const FileRecord& file) {
    return GetTextView<kFileDescriptionCapacity>(file.Bytes, kFileDescriptionOffset);
}
inline std::string_view GetFileUploader(const FileRecord& file) {
    return GetTextView<kFileUploaderCapacity>(file.Bytes, kFileUploaderOffset);
}

void DecodeAreaRecord(const std::uint8_t* bytes, AreaRecord& area);

// Decodes the numbers of the record whose bytes are `bytes`, which the
// record then refers to.
void DecodeFileRecord(std::uint8_t* bytes, FileRecord& file);

// A record with this flag is passed over entirely.
constexpr std::uint8_t kFileHiddenFlag = 0x20;
constexpr std::uint16_t kNoFileDate = 0xFFFF;

struct FileDay {
    int Day = 0;
    int Month = 0;
    int Year = 0;  // four digits
};

// Unpacks a FileDate; false for 0xFFFF, the record without a date. Other
// values are never refused: a day field of 31 gives day 32, and so on.
constexpr bool DecodeFileDate(std::uint16_t packed, FileDay& day) {
    if (packed == kNoFileDate) return false;
    day.Day = (packed & 31) + 1;
    day.Month = ((packed >> 5) & 15) + 1;
    day.Year = ((packed >> 9) & 127) + 1980;
    return true;
}

// "05-03-93"; from 2000 on the year minus 1900 has three digits: "01-01-100".
Text<12> FileDateText(const FileDay& day);

// The byte count in kilobytes, to the nearest whole number, a half going up,
// "-" in front of a negative count (even "-0").
Text<24> KbText(std::int64_t bytes);

// The same texts for the line of every file, written into the line itself.
// The longest of a record's own fields are "31-16-207" of a packed date and
// "-2097152" of a 32-bit size.
constexpr std::size_t kPackedDateTextLongest = 9;
constexpr std::size_t kFileSizeKbTextLongest = 8;

// The FileDateText of a packed date that has one (not 0xFFFF), from a table
// made at compile time, followed by blanks up to kPackedDateTextLongest
// characters, which `out` has room for. Returns the text's length.
std::size_t PutFileDateText(std::uint16_t packed, char* out);

// The KbText of `bytes` written leftwards so that it ends at `end`, which
// has room before it for kFileSizeKbTextLongest characters for a 32-bit
// count (21 for any); returns where the text begins.
char* PutKbTextBefore(std::int64_t bytes, char* end);

// The KbText of `bytes` right-aligned in kKbColumnWidth columns, blanks in
// front, or whole where it is wider; `out` has room for
// kFileSizeKbTextLongest characters. Returns the length written.
constexpr std::size_t kKbColumnWidth = 5;
std::size_t PutKbColumn(std::int64_t bytes, char* out);

// The area number with zeros in front up to three digits: 7 gives "007".
Text<12> AreaNumberText(int areaNumber);

// EzyPath + relative, resolved on the host.
void ResolveEzyFile(const Text<255>& ezyPath, std::string_view relative, HostPath& out, PathLook* look = nullptr);

// EzyPath + "FileBase\AreaN\File" + AreaNumberText + extension (".BBS" or
// ".ASC"). Only areas 1 to 400 have one: for any other number it returns
// false and leaves `out` invalid, so no area is ever given another's path.
// With `look`, the lookup's findings for the open that follows (see PathLook).
bool AreaFilePath(const Text<255>& ezyPath, int areaNumber, std::string_view extension, HostPath& out,
                  PathLook* look = nullptr);

// ---- Reading the file base -------------------------------------------------
// The scan calls these in this order. Each ends the run itself, with its
// message and exit code 1, where the file base cannot be read.

// Opens EzyPath + "FILES.EZY". A missing file ends the run here; any other
// failure leaves the file unopened, to be reported by the first read.
void OpenAreaDefinitions(GeneratorState& state);

// Reads the next AreaRecord into state.Area; false when no whole record was
// left (the end of the file, a short last record, or a failed read). A file
// that could not be opened is reported as locked and ends the run.
bool ReadAreaRecord(GeneratorState& state);

// Opens the record file of area state.AreaNumber; ends the run when it cannot.
void OpenAreaFileRecords(GeneratorState& state);

// The records of the area's file that one read brought and that are not
// delivered yet. The area's loop keeps it as a local, where it can stay in
// registers: in the state, every line written would make it be read again.
struct FileCursor {
    std::uint8_t* Next = nullptr;
    std::size_t Left = 0;
};

// Reads the area's next record whose hidden flag is clear into state.File,
// whose bytes stay until the next read; false at the end of the file. A
// short last record is dropped. `cursor` starts empty for each area.
bool ReadFileRecord(GeneratorState& state, FileCursor& cursor);

void CloseAreaFileRecords(GeneratorState& state);
void CloseAreaDefinitions(GeneratorState& state);
