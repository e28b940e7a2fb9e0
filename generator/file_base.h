// The BBS's file base as the generator reads it: the area records of
// FILES.EZY and the file records of each area's FileNNN.BBS, decoded into
// records the scan owns; the packed file date; the area's paths; and the
// date and kilobyte texts of the lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console.h"
#include "dos_file.h"
#include "dos_path.h"
#include "record.h"
#include "system.h"
#include "text.h"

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

// AreaSecurity unsigned, MinSecurity signed, compared as whole numbers: a
// negative ceiling admits no area.
inline bool IsAboveSecurityCeiling(const AreaRecord& area, std::int16_t ceiling) {
    return static_cast<int>(area.AreaSecurity) > static_cast<int>(ceiling);
}

// A file record as the scan owns it: every field the scan's outputs use
// decoded from the 110 bytes read; the uploader, which only a header's kept
// best shows, is decoded by FileUploader where it is shown. The texts are views of those bytes, cut to their capacity, which are
// only read and stay until the next record is read; an output that keeps a
// text copies it (most records are never copied at all). A text view always
// begins a whole field of its capacity, so a line may copy the field whole
// and keep the view's length.
constexpr std::size_t kFileNameCapacity = 12, kFileDescriptionCapacity = 50, kFileUploaderCapacity = 35;
struct FileRecord {
    const std::uint8_t* Bytes = nullptr;  // the kFileRecordSize bytes the fields were decoded from
    std::string_view FileName;        // offset 0
    std::string_view FileDescription; // offset 13
    std::int32_t FileSize = 0;        // offset 64
    std::uint16_t FileDate = 0;       // offset 68, packed
    std::uint8_t FileFlags = 0;       // offset 70; bit 5 hides the record
    std::uint16_t FileDownloads = 0;  // offset 108
};

// The uploader's name, offset 72, a view of the record's bytes like the other texts.
inline std::string_view FileUploader(const FileRecord& file) {
    return GetTextView<kFileUploaderCapacity>(file.Bytes, 72);
}

void DecodeAreaRecord(const std::uint8_t* bytes, AreaRecord& area);
void DecodeFileRecord(const std::uint8_t* bytes, FileRecord& file);

// Every output, the ranking and the area header included, shows a record
// without a description with "Not Described Yet", a view of a field of the
// description's capacity as every description view has behind it. Inline:
// the scan asks for every record.
inline constexpr char kNoDescriptionField[kFileDescriptionCapacity + 1] = "Not Described Yet";
inline constexpr std::string_view kNoDescription(kNoDescriptionField);
inline std::string_view ShownDescription(std::string_view description) {
    return description.empty() ? kNoDescription : description;
}

// The bytes of a record up to its description's end: its name and description fields.
constexpr std::size_t kFileTextFieldsSize = 64;

// A record with this flag is passed over entirely.
constexpr std::uint8_t kFileHiddenFlag = 0x20;
constexpr std::uint16_t kNoFileDate = 0xFFFF;

// Unpacks a FileDate; false for 0xFFFF, the record without a date. Other
// values are never refused: a day field of 31 gives day 32, and so on.
constexpr bool DecodeFileDate(std::uint16_t packed, DosDate& date) {
    if (packed == kNoFileDate) return false;
    date.Day = (packed & 31) + 1;
    date.Month = ((packed >> 5) & 15) + 1;
    date.Year = ((packed >> 9) & 127) + 1980;
    return true;
}

// "05-03-93"; from 2000 on the year minus 1900 has three digits: "01-01-100".
Text<12> FileDateText(const DosDate& date);

// The byte count in kilobytes, to the nearest whole number, a half going up,
// "-" in front of a negative count (even "-0").
Text<24> KbText(std::int64_t bytes);

// The same texts for the line of every file. The longest of a record's own
// fields are "31-16-207" of a packed date and "-2097152" of a 32-bit size.
constexpr std::size_t kPackedDateTextLongest = 9;
constexpr std::size_t kFileSizeKbTextLongest = 8;

// The FileDateText of a packed date that has one (not 0xFFFF), followed by
// blanks up to kPackedDateTextLongest characters, which `out` has room for.
// Returns the text's length.
std::size_t PutFileDateText(std::uint16_t packed, char* out);

// The KbText of `bytes` right-aligned in kKbColumnWidth columns,
// blanks in front, or whole where it is wider; `out` has room for
// kFileSizeKbTextLongest characters for a 32-bit count (21 for any).
// Returns the length written.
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

// The shapes of the names a run looks up in the file base, for the run's
// directory cache (WantNames): a file base of any size in capitals costs one
// read of each of its directories.
extern const std::string_view kFileBaseNames[];
extern const int kFileBaseNameCount;

// ---- Reading the file base -------------------------------------------------
// The scan calls these in this order. Each ends the run itself, with its
// message and exit code 1, where the file base cannot be read.

struct FileBase {
    DosFile AreaDefinitions;  // FILES.EZY, open for the whole scan
    RecordCursor AreaCursor;
    std::uint8_t AreaSpare[kAreaRecordSize] = {};
    DosFile AreaFileRecords;  // the record file of the area being processed
    std::uint8_t FileSpare[kFileRecordSize] = {};
};

// Opens EzyPath + "FILES.EZY". A missing file ends the run here; any other
// failure leaves the file unopened, to be reported by the first read.
void OpenAreaDefinitions(FileBase& base, Console& screen, const Text<255>& ezyPath);

// Reads the next area record; false when no whole record was left (the end
// of the file, a short last record, or a failed read). A file that could not
// be opened is reported as locked and ends the run.
bool ReadAreaRecord(FileBase& base, Console& screen, AreaRecord& area);

// True when FILES.EZY has no byte left to read.
bool AtEndOfAreaDefinitions(FileBase& base);

// Opens the record file of the area; ends the run when it cannot.
void OpenAreaFileRecords(FileBase& base, Console& screen, const Text<255>& ezyPath, std::int64_t areaNumber);

// Decodes the area's next record whose hidden flag is clear into `file`;
// false at the end of the file. A short last record is dropped; a read that
// fails ends the run as an area that could not be read. `cursor` starts
// empty for each area.
bool ReadFileRecord(FileBase& base, RecordCursor& cursor, FileRecord& file, Console& screen, std::int64_t areaNumber);

void CloseAreaFileRecords(FileBase& base);
void CloseAreaDefinitions(FileBase& base);
