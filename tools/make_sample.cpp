// make_sample: writes a sample BBS file base with a configuration and a
// banner, for trying the generator out and for timing it on a large base.
//
//   make_sample DIR                        a small, realistic file base
//   make_sample DIR --areas N --files M    N areas of M file records each
//   --upper                                the tree in capitals, as copied from DOS
//   --downloads ascending|shuffled         the download counts 1 to M in each
//                                          area, in that order (default: random)
//   --top-entries N                        the top list's entries (default 10)
//   --other-names N                        N more empty files in the first area
//                                          directory, as other programs leave there
//
// DIR receives ezy/FILES.EZY, the ezy/FileBase tree (ezy/FILEBASE/AREA1/
// FILE001.BBS and so on with --upper), VELDORIN.CFA and BANNER.TXT. File dates are relative to today, so the new-files list has
// entries. The records are written field by field at their offsets, on
// their own, so the sample does not depend on the generator's record code.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr std::size_t kAreaRecordSize = 54;
constexpr std::size_t kFileRecordSize = 110;
constexpr std::size_t kConfigSize = 269;
constexpr int kHighestAreaWithPath = 400;

using Bytes = std::vector<std::uint8_t>;

// The file base tree's names: as the BBS spells them, or in capitals as a
// copy from a DOS disk has them.
bool g_Upper = false;

enum class Downloads { Random, Ascending, Shuffled };

void PutLe16(Bytes& bytes, std::size_t offset, unsigned value) {
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void PutLe32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A length byte and the characters, cut to the field's capacity.
void PutText(Bytes& bytes, std::size_t offset, std::size_t capacity, const std::string& text) {
    const std::size_t length = text.size() < capacity ? text.size() : capacity;
    bytes[offset] = static_cast<std::uint8_t>(length);
    std::memcpy(&bytes[offset + 1], text.data(), length);
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "make_sample: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

void MakeDirectory(const std::string& path) {
    if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) Fail("mkdir " + path);
}

struct Output {
    std::FILE* File;
    std::string Path;
};

Output Create(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) Fail("create " + path);
    return {file, path};
}

void Write(Output& out, const void* bytes, std::size_t size) {
    if (std::fwrite(bytes, 1, size, out.File) != size) Fail("write " + out.Path);
}

void Close(Output& out) {
    if (std::fclose(out.File) != 0) Fail("close " + out.Path);
}

struct Area {
    std::string Name;
    char Group;
    unsigned Security;
    std::uint8_t Flags;  // 0x10: the area may be listed
};

struct File {
    std::string Name;
    std::string Description;
    std::int32_t Size;
    int DaysAgo;  // -1: no date
    std::uint8_t Flags;  // 0x20: hidden
    std::string Uploader;
    unsigned Downloads;
};

// The packed date of the day `daysAgo` days before today.
unsigned PackedDate(int daysAgo) {
    if (daysAgo < 0) return 0xFFFF;
    const std::time_t then = std::time(nullptr) - static_cast<std::time_t>(daysAgo) * 86400;
    std::tm local{};
    localtime_r(&then, &local);
    const int year = local.tm_year + 1900 - 1980;
    return static_cast<unsigned>((year < 0 ? 0 : year) << 9 | local.tm_mon << 5 | (local.tm_mday - 1));
}

Bytes AreaBytes(const Area& area) {
    Bytes bytes(kAreaRecordSize, 0);
    PutText(bytes, 0, 30, area.Name);
    bytes[31] = area.Flags;
    bytes[33] = static_cast<std::uint8_t>(area.Group);
    PutLe16(bytes, 42, area.Security);
    return bytes;
}

Bytes FileBytes(const File& file) {
    Bytes bytes(kFileRecordSize, 0);
    PutText(bytes, 0, 12, file.Name);
    PutText(bytes, 13, 50, file.Description);
    PutLe32(bytes, 64, static_cast<std::uint32_t>(file.Size));
    PutLe16(bytes, 68, PackedDate(file.DaysAgo));
    bytes[70] = file.Flags;
    PutText(bytes, 72, 35, file.Uploader);
    PutLe16(bytes, 108, file.Downloads);
    return bytes;
}

std::string FileBaseDirectory(const std::string& ezy) { return ezy + (g_Upper ? "/FILEBASE" : "/FileBase"); }

std::string AreaDirectory(const std::string& ezy, int tree) {
    return FileBaseDirectory(ezy) + (g_Upper ? "/AREA" : "/Area") + std::to_string(tree);
}

std::string AreaFilePath(const std::string& ezy, int number) {
    char name[32];
    std::snprintf(name, sizeof name, g_Upper ? "/FILE%03d.BBS" : "/File%03d.BBS", number);
    return AreaDirectory(ezy, (number - 1) / 100 + 1) + name;
}

void MakeFileBaseTree(const std::string& ezy, int areas) {
    MakeDirectory(ezy);
    MakeDirectory(FileBaseDirectory(ezy));
    for (int tree = 1; tree <= 4 && (tree - 1) * 100 < areas; ++tree) MakeDirectory(AreaDirectory(ezy, tree));
}

void WriteConfiguration(const std::string& directory, int newFilesDays, int minSecurity, int topEntries = 10) {
    Bytes bytes(kConfigSize, 0);
    PutText(bytes, 0, 50, "BANNER.TXT");
    PutText(bytes, 51, 50, "ALLFILES.LST");
    PutText(bytes, 102, 50, "NEWFILES.LST");
    PutLe16(bytes, 153, static_cast<unsigned>(newFilesDays));
    PutText(bytes, 155, 50, "TOPFILES.LST");
    PutLe16(bytes, 206, static_cast<unsigned>(topEntries));
    PutLe16(bytes, 208, static_cast<unsigned>(minSecurity));
    PutText(bytes, 210, 50, "");  // every group from A to Y and *
    PutText(bytes, 261, 7, "");   // areas 1 to 400
    Output out = Create(directory + "/VELDORIN.CFA");
    Write(out, bytes.data(), bytes.size());
    Close(out);
}

void WriteBanner(const std::string& directory) {
    // Code page 437 double-line box, lines ended by CR LF as on DOS.
    const std::string top = "\xC9" + std::string(44, '\xCD') + "\xBB";
    const std::string bottom = "\xC8" + std::string(44, '\xCD') + "\xBC";
    auto boxed = [](const std::string& text) { return "\xBA  " + text + std::string(42 - text.size(), ' ') + "\xBA"; };
    const std::string lines[] = {
        top,
        boxed("The Lantern Room BBS - file base listing"),
        boxed("Call +1 555 0143, 24 hours, V.32bis"),
        bottom,
    };
    Output out = Create(directory + "/BANNER.TXT");
    for (const std::string& line : lines) {
        Write(out, line.data(), line.size());
        Write(out, "\r\n", 2);
    }
    Close(out);
}

void WriteArea(const std::string& ezy, int number, const std::vector<File>& files) {
    Output out = Create(AreaFilePath(ezy, number));
    for (const File& file : files) {
        const Bytes bytes = FileBytes(file);
        Write(out, bytes.data(), bytes.size());
    }
    Close(out);
}

void WriteSmallSample(const std::string& directory) {
    const std::string ezy = directory + "/ezy";
    const std::vector<Area> areas = {
        {"Utilities", 'A', 10, 0x10},
        {"Archivers and packers", 'A', 5, 0x10},
        {"", 'A', 0, 0x10},  // a record that defines no area
        {"Games", 'G', 20, 0x10},
        {"Sysop only", 'S', 255, 0x10},        // above the configuration's ceiling
        {"Incoming uploads", 'A', 10, 0x00},   // not marked for the lists
        {"Amiga corner", 'Z', 10, 0x10},       // Z is not among the default groups
        {"Text files", 'T', 0, 0x10},          // no files yet
    };
    const std::vector<std::vector<File>> files = {
        {
            {"PKZ204G.EXE", "PKZip 2.04g archiver", 202574, 400, 0, "Kari Lindqvist", 412},
            {"LIST90H.ZIP", "Text file browser, version 9.0h", 91230, 2, 0, "Tom Ashby", 57},
            {"QEDIT3.ZIP", "", 146710, 12, 0, "Ruth Okafor", 23},
            {"OLDTOOL.ZIP", "Replaced by a newer version", 33000, 900, 0x20, "Sysop", 3},
            {"DISKEDIT.ZIP", "Sector editor for floppies and hard disks", 1363148, 45, 0, "Tom Ashby", 101},
            {"NULL.DAT", "Empty placeholder", 0, 0, 0, "Sysop", 0},
        },
        {
            {"ARJ241A.EXE", "ARJ archiver 2.41a", 220015, 30, 0, "Ruth Okafor", 88},
            {"LHA213.EXE", "LHA 2.13 self-extracting", 50483, 5, 0, "Kari Lindqvist", 64},
            {"UNZIP.ZIP", "", 24576, 800, 0, "", 12},
        },
        {},
        {
            {"DOOM19S.ZIP", "Shareware episode, version 1.9", 2394914, 1, 0, "Pat Moreau", 987},
            {"NETHACK.ZIP", "The dungeon game, PC port", 711820, 60, 0, "Tom Ashby", 145},
            {"TETRIS.ZIP", "", 31744, 9, 0, "Pat Moreau", 77},
            {"README.1ST", "How to start the games (the record has no date)", 1200, -1, 0, "Sysop", 31},
        },
        {
            {"NODELIST.ZIP", "This week's nodelist", 312000, 3, 0, "Sysop", 4},
        },
        {
            {"NEWUP.ZIP", "Waiting to be checked", 10240, 0, 0, "Guest", 0},
        },
        {
            {"AMIGAOS.LHA", "Workbench utilities", 81920, 20, 0, "Lena Brandt", 9},
        },
        {},
    };
    MakeFileBaseTree(ezy, static_cast<int>(areas.size()));
    Output definitions = Create(ezy + "/FILES.EZY");
    for (std::size_t i = 0; i < areas.size(); ++i) {
        const Bytes bytes = AreaBytes(areas[i]);
        Write(definitions, bytes.data(), bytes.size());
        if (!areas[i].Name.empty()) WriteArea(ezy, static_cast<int>(i + 1), files[i]);
    }
    Close(definitions);
    WriteConfiguration(directory, 14, 100);
    WriteBanner(directory);
}

struct LargeSample {
    int Areas = 0;
    int FilesPerArea = 0;
    Downloads Order = Downloads::Random;
    int TopEntries = 10;
    int OtherNames = 0;
};

// Many areas of many records, all listed, for timing the generator.
void WriteLargeSample(const std::string& directory, const LargeSample& sample) {
    const std::string ezy = directory + "/ezy";
    MakeFileBaseTree(ezy, sample.Areas);
    Output definitions = Create(ezy + "/FILES.EZY");
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int number = 1; number <= sample.Areas; ++number) {
        const Bytes areaBytes = AreaBytes({"Generated area " + std::to_string(number), 'A', 10, 0x10});
        Write(definitions, areaBytes.data(), areaBytes.size());
        // Areas above 400 have no record file in a file base.
        if (number > kHighestAreaWithPath) continue;
        // The counts 1 to M, ascending or in an order shuffled by the same generator.
        std::vector<unsigned> counts(static_cast<std::size_t>(sample.FilesPerArea));
        for (std::size_t i = 0; i < counts.size(); ++i) counts[i] = static_cast<unsigned>(i + 1);
        if (sample.Order == Downloads::Shuffled)
            for (std::size_t i = counts.size(); i > 1; --i) std::swap(counts[i - 1], counts[next() % i]);
        Output out = Create(AreaFilePath(ezy, number));
        for (int i = 1; i <= sample.FilesPerArea; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "F%03d%04d.ZIP", number % 1000, i % 10000);
            File file{name, "Generated file " + std::to_string(i) + " of area " + std::to_string(number),
                      static_cast<std::int32_t>(next() % 4000000), static_cast<int>(next() % 730),
                      static_cast<std::uint8_t>(next() % 50 == 0 ? 0x20 : 0), "Generated uploader",
                      static_cast<unsigned>(next() % 1000)};
            if (sample.Order != Downloads::Random) {
                // Every record counts, so both orders rank the same records.
                file.Flags = 0;
                file.Downloads = counts[static_cast<std::size_t>(i - 1)];
            }
            const Bytes bytes = FileBytes(file);
            Write(out, bytes.data(), bytes.size());
        }
        Close(out);
    }
    Close(definitions);
    if (sample.OtherNames > 0) {
        const std::string area = AreaDirectory(ezy, 1);
        for (int i = 1; i <= sample.OtherNames; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, g_Upper ? "/OTHER%05d.DAT" : "/Other%05d.dat", i);
            Output other = Create(area + name);
            Close(other);
        }
    }
    WriteConfiguration(directory, 30, 100, sample.TopEntries);
    WriteBanner(directory);
}

int ParseCount(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || value < 0 || value > 100000) {
        std::fprintf(stderr, "make_sample: not a count: %s\n", text);
        std::exit(2);
    }
    return static_cast<int>(value);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: make_sample DIR [--areas N --files M] [--upper] [--downloads ascending|shuffled]\n"
                             "       [--top-entries N] [--other-names N]\n");
        return 2;
    }
    const std::string directory = argv[1];
    LargeSample sample;
    bool large = false;
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        if ((option == "--areas" || option == "--files") && i + 1 < argc) {
            (option == "--areas" ? sample.Areas : sample.FilesPerArea) = ParseCount(argv[++i]);
            large = true;
        } else if (option == "--top-entries" && i + 1 < argc) {
            sample.TopEntries = ParseCount(argv[++i]);
        } else if (option == "--other-names" && i + 1 < argc) {
            sample.OtherNames = ParseCount(argv[++i]);
        } else if (option == "--downloads" && i + 1 < argc && std::strcmp(argv[i + 1], "ascending") == 0) {
            sample.Order = Downloads::Ascending;
            ++i;
        } else if (option == "--downloads" && i + 1 < argc && std::strcmp(argv[i + 1], "shuffled") == 0) {
            sample.Order = Downloads::Shuffled;
            ++i;
        } else if (option == "--upper") {
            g_Upper = true;
        } else {
            std::fprintf(stderr, "make_sample: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    MakeDirectory(directory);
    if (large) {
        WriteLargeSample(directory, sample);
    } else {
        WriteSmallSample(directory);
    }
    return 0;
}
