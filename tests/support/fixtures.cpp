// BBS file fixtures at explicit offsets.
#include "fixtures.h"

#include <cstdio>

#include "test_support.h"

// Builds the BBS's binary files for the tests from plain field structs. The record functions lay
// one struct out as bytes at fixed offsets, and the two Write functions join such records and put
// them below an EZY directory. WriteAreaDefinitions comes before WriteAreaFile, since it makes the
// directories the area files go into.
ConfigFields AllListsConfig(std::int16_t topEntries) {
    ConfigFields config;
    config.BannerFile = "BANNER.TXT";
    config.OutputList = "ALLFILES.LST";
    config.NewFilesList = "NEWFILES.LST";
    config.NewFilesDays = 30;
    config.TopList = "TOPFILES.LST";
    config.TopEntries = topEntries;
    return config;
}

std::string Previous(const std::string& name) { return "last night's " + name + "\r\n"; }

std::string AreaRecordBytes(const AreaFields& area) {
    std::string bytes(54, '\xEE');
    PutPascalText(bytes, 0, area.Name);  // capacity 30
    PutByte(bytes, 31, area.Flags);
    PutByte(bytes, 33, static_cast<std::uint8_t>(area.Group));
    PutLe16(bytes, 42, area.Security);
    return bytes;
}

std::string FileRecordBytes(const FileFields& file) {
    // The fields cover the record except byte 71; that byte and the leftovers behind short texts
    // keep 0xEE.
    std::string bytes(110, '\xEE');
    PutPascalText(bytes, 0, file.Name);           // capacity 12
    PutPascalText(bytes, 13, file.Description);   // capacity 50
    PutLe32(bytes, 64, static_cast<std::uint32_t>(file.Size));
    PutLe16(bytes, 68, file.Date);
    PutByte(bytes, 70, file.Flags);
    PutPascalText(bytes, 72, file.Uploader);      // capacity 35
    PutLe16(bytes, 108, file.Downloads);
    return bytes;
}

std::string ConfigBytes(const ConfigFields& config, char (*filler)(std::size_t offset)) {
    std::string bytes(269, '\0');
    // The filler goes in before the fields, which then overwrite their own bytes; in the reverse
    // order it would destroy them.
    if (filler != nullptr)
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = filler(i);
    PutPascalText(bytes, 0, config.BannerFile);
    PutPascalText(bytes, 51, config.OutputList);
    PutPascalText(bytes, 102, config.NewFilesList);
    PutLe16(bytes, 153, static_cast<std::uint16_t>(config.NewFilesDays));
    PutPascalText(bytes, 155, config.TopList);
    PutLe16(bytes, 206, static_cast<std::uint16_t>(config.TopEntries));
    PutLe16(bytes, 208, static_cast<std::uint16_t>(config.MinSecurity));
    PutPascalText(bytes, 210, config.FileGroups);
    // Offsets 261 to 268 leave room for a length byte and 7 characters.
    PutPascalText(bytes, 261, config.AreaNumbers);
    bytes.resize(269, '\0');
    return bytes;
}

std::uint16_t PackDate(int day, int month, int year) {
    // 15 March 1995 gives 15 << 9 | 2 << 5 | 14 = 7758. Nothing is range-checked: the year must
    // lie in 1980 to 2107, or bits are lost.
    return static_cast<std::uint16_t>((year - 1980) << 9 | (month - 1) << 5 | (day - 1));
}

std::string AreaFileName(int area, const std::string& extension) {
    char name[64];
    // A directory takes 100 areas: area 100 is Area1/File100, area 101 is Area2/File101.
    std::snprintf(name, sizeof name, "FileBase/Area%d/File%03d", (area - 1) / 100 + 1, area);
    return name + extension;
}

void WriteAreaDefinitions(const std::string& ezy, const std::vector<AreaFields>& areas) {
    // Four directories serve areas 1 to 400.
    for (int tree = 1; tree <= 4; ++tree) MakeDirectories(ezy + "/FileBase/Area" + std::to_string(tree));
    std::string bytes;
    for (const AreaFields& area : areas) bytes += AreaRecordBytes(area);
    WriteWholeFile(ezy + "/FILES.EZY", bytes);
}

void WriteAreaFile(const std::string& ezy, int area, const std::vector<FileFields>& files,
                   const std::string& trailing) {
    std::string bytes;
    for (const FileFields& file : files) bytes += FileRecordBytes(file);
    WriteWholeFile(ezy + "/" + AreaFileName(area), bytes + trailing);
}
