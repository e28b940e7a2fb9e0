// Fixtures of the BBS's files, built byte by byte at the offsets of their
// layouts: an area record of FILES.EZY (54 bytes), a file record of an
// area's .BBS file (110 bytes) and the 269-byte configuration record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct AreaFields {
    std::string Name;
    std::uint8_t Flags = 0x10;  // bit 4: the area may be listed
    char Group = 'A';
    std::uint16_t Security = 10;
};

struct FileFields {
    std::string Name;
    std::string Description;
    std::int32_t Size = 0;
    std::uint16_t Date = 0;  // packed; 0xFFFF: no date
    std::uint8_t Flags = 0;  // bit 5: hidden
    std::string Uploader = {};
    std::uint16_t Downloads = 0;
};

struct ConfigFields {
    std::string BannerFile = "N";
    std::string OutputList = "ALLFILES.LST";
    std::string NewFilesList;
    std::int16_t NewFilesDays = 0;
    std::string TopList;
    std::int16_t TopEntries = 0;
    std::int16_t MinSecurity = 100;
    std::string FileGroups;
    std::string AreaNumbers;
};

// The configuration of the three lists: ALLFILES.LST, NEWFILES.LST of the
// files of the last 30 days and TOPFILES.LST of `topEntries` ranks, after
// the banner BANNER.TXT.
ConfigFields AllListsConfig(std::int16_t topEntries);

// What an output held before the run: "last night's NAME", one line.
std::string Previous(const std::string& name);

// Unused bytes hold 0xEE, so a test also shows that they are not interpreted.
std::string AreaRecordBytes(const AreaFields& area);
std::string FileRecordBytes(const FileFields& file);
// The configuration record's bytes that no field covers, the leftovers
// behind each text's length included, hold `filler(offset)`: 0 unless given.
std::string ConfigBytes(const ConfigFields& config, char (*filler)(std::size_t offset) = nullptr);

// Packed date: bits 0-4 day - 1, bits 5-8 month - 1, bits 9-15 year - 1980.
std::uint16_t PackDate(int day, int month, int year);

// "FileBase/Area1/File007.BBS" for area 7, relative to the EZY directory.
std::string AreaFileName(int area, const std::string& extension = ".BBS");

// Writes `ezy`/FILES.EZY from the area records, creating `ezy` and its FileBase tree.
void WriteAreaDefinitions(const std::string& ezy, const std::vector<AreaFields>& areas);

// Writes an area's record file from its records, followed by `trailing` bytes.
void WriteAreaFile(const std::string& ezy, int area, const std::vector<FileFields>& files,
                   const std::string& trailing = "");
