// A whole veldorin run, in-process, over a small file base made from the
// input in a fresh directory tree per input. After each run: the exit code is
// one the program documents; the screen shows the message or run-time report
// that goes with it; FILES.EZY, the .BBS files and the banner are unchanged;
// the tree holds nothing but the inputs, the configured list files and, with
// /HEADER, FileNNN.ASC files for named areas 1 to 400, each in its own area's
// directory; no descriptor is left open; a list of a run that ended with 0
// ends with its 80-character rule, every line ended by CR LF; a run that
// could not read the file base left no list; with /HEADER such a run wrote
// every named area's header; and with a write fault a run that wrote more
// than the fault allowed never ends with 0.
// FUZZ_SHOW=1 in the environment prints each run's exit code and screen.
//
// The run directory lies in a scratch directory of this process under
// TMPDIR, which holds nothing else but "stdout": standard output is sent
// there, so that a complete list without a file name can be checked too.
//
// Input layout, one byte per field unless given; bytes past the end read as 0:
//   0        run: bits 0-1 arguments: 0 A, 1 A /HEADER, 2 /HEADER, 3 A /HEADER /NOUPL;
//            bit 2 EZY absolute (else "EZY", relative to the run directory);
//            bit 3 EZY with "\" separators; bit 4 EZY ends in a separator;
//            bit 5 the EZY tree in lower case (files.ezy, filebase/area1/file001.bbs);
//            bits 6-7 FILES.EZY: 0-1 a file, 2 missing, 3 a directory
//   1        configuration: bits 0-2: 0-2 VELDORIN.CFA of 269 bytes; 3 the same with
//            (bits 3-7) more bytes after the record; 4 veldorin.cfa, lower case;
//            5 cut to (bits 3-7) * 9 bytes, at most 268; 6 missing; 7 a directory
//   2-3      today, little-endian, packed as FileDate (month and day folded into range)
//   4        extras: bits 0-5 bytes of a short last record of FILES.EZY (value % 54);
//            bit 6 no banner file; bit 7 a write fault
//   5-6      with a write fault: the bytes written to files before every write fails
//   7-275    the ListConfig record. Its four file names are confined to the run
//            directory before it is written: the length byte stays as given, the
//            first character, modulo the table's size, picks a name from a short
//            table (lists from kListNames, the banner from kBannerNames), and
//            every character byte after the name becomes a letter, digit, "." or "_".
//   276      banner length n, then n bytes of BANNER.TXT
//   next     area count (value % 9), then per area:
//              kind: bits 0-1 its .BBS: 0-1 a file, 2 missing, 3 a directory;
//                    bits 2-7 g: empty area records before it, g up to 39, else 40 + (g - 40) * 16
//              54 bytes of its AreaRecord
//              records: bits 0-2 how many FileRecords (0-7); bits 3-7 t: a short
//                    last record of (t * 7) % 110 bytes
//              the FileRecords (110 bytes each), then the short record's bytes
//   rest     the short last record of FILES.EZY
// CR and LF inside the stored texts become spaces, so that the lists' line
// ends stay checkable. fuzz/make_whole_run_seeds.py writes the seed corpus.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "dos_file.h"
#include "fuzz_check.h"
#include "generator_state.h"
#include "run_seams.h"
#include "system.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kAreaBytes = 54;
constexpr std::size_t kFileBytes = 110;
constexpr std::size_t kConfigBytes = 269;
constexpr int kLastAreaWithFiles = 400;

// Names a list may get: new files, names in another letter case, the banner,
// a directory and a path through a missing directory.
const char* const kListNames[] = {"ALL.LST", "all.lst", "NEW.LST", "TOP.LST",
                                  "BANNER.TXT", "EZY", ".", "MISSING\\X.LST"};
// Names the banner may get: the file in either case, the no-banner value and
// its lower-case form (a file name), a missing file, a directory, a list.
const char* const kBannerNames[] = {"BANNER.TXT", "banner.txt", "N", "n", "MISSING.TXT", "EZY", "ALL.LST", ""};
constexpr char kSafeCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._";
static_assert(sizeof kSafeCharacters == 65);

const char* const kArgumentsA[] = {"A"};
const char* const kArgumentsAHeader[] = {"A", "/HEADER"};
const char* const kArgumentsHeader[] = {"/HEADER"};
const char* const kArgumentsAHeaderNoUpl[] = {"A", "/HEADER", "/NOUPL"};
struct Arguments {
    const char* const* List;
    int Count;
    bool Config;
    bool Header;
};
const Arguments kArguments[] = {{kArgumentsA, 1, true, false},
                                {kArgumentsAHeader, 2, true, true},
                                {kArgumentsHeader, 1, false, true},
                                {kArgumentsAHeaderNoUpl, 3, true, true}};

std::string g_Scratch;  // this process's directory: "run" and "stdout"
std::string g_Run;      // the run directory, made afresh per input
std::string g_Start;    // the directory the fuzzer started in

void MakeScratch() {
    g_Scratch = MakeScratchDirectory("fuzz_whole_run");
    g_Run = g_Scratch + "/run";
    g_Start = fs::current_path().string();
    const std::string out = g_Scratch + "/stdout";
    const int fd = open(out.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(dup2(fd, STDOUT_FILENO) == STDOUT_FILENO);
    close(fd);
}

// The characters a stored text of `capacity` holds, its length byte above the
// capacity read as the capacity.
std::string StoredText(const std::string& bytes, std::size_t offset, std::size_t capacity) {
    const std::size_t length = std::min<std::size_t>(static_cast<std::uint8_t>(bytes[offset]), capacity);
    return bytes.substr(offset + 1, length);
}

void BlankLineEnds(std::string& bytes, std::size_t offset, std::size_t capacity) {
    const std::size_t length = std::min<std::size_t>(static_cast<std::uint8_t>(bytes[offset]), capacity);
    for (std::size_t i = offset + 1; i < offset + 1 + length && i < bytes.size(); ++i)
        if (bytes[i] == '\r' || bytes[i] == '\n') bytes[i] = ' ';
}

// Keeps a file name field's length byte and makes its characters a name from
// `names` followed by safe characters. Returns the name the program reads.
template <std::size_t Count>
std::string ConfineName(std::string& config, std::size_t offset, const char* const (&names)[Count]) {
    const std::string_view name = names[static_cast<std::uint8_t>(config[offset + 1]) % Count];
    for (std::size_t i = 0; i < 50; ++i) {
        char& c = config[offset + 1 + i];
        c = i < name.size() ? name[i] : kSafeCharacters[static_cast<std::uint8_t>(c) & 63];
    }
    return StoredText(config, offset, 50);
}

void WriteFile(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    FUZZ_CHECK(std::fclose(file) == 0);
}

std::string ReadFile(const std::string& path) {
    std::string bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return "<missing>";
    char buffer[4096];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, count);
    std::fclose(file);
    return bytes;
}

void MakeDirectory(const std::string& path) { FUZZ_CHECK(mkdir(path.c_str(), 0755) == 0); }

// A list ends with the 80-character rule and CR LF, and CR and LF only come as a pair.
bool IsCompleteList(const std::string& text) {
    const std::string ending = std::string(80, '\xC4') + "\r\n";
    if (text.size() < ending.size() || text.compare(text.size() - ending.size(), ending.size(), ending) != 0)
        return false;
    if (text.size() > ending.size() && text[text.size() - ending.size() - 1] != '\n') return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    }
    return true;
}

// A header file ends with its box bottom: colour 09, "└", 77 × "─", "┘".
bool IsCompleteHeader(const std::string& text) {
    const std::string ending = "\x0B" "b09\xC0" + std::string(77, '\xC4') + "\xD9\r\n";
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

int LowestFreeDescriptor() {
    const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    close(fd);
    return fd;
}

// An input file or directory of the tree, with what it held.
struct InputEntry {
    std::string Path;  // relative to the run directory
    bool Directory;
    std::string Bytes;
    bool MayChange = false;  // a list of the same name replaces it
};

struct Area {
    int Number;
    bool Named;
};

struct Base {
    std::uint8_t RunFlags = 0;
    std::uint16_t Today = 0;
    Arguments Run;
    bool ConfigLoaded = false;
    bool ConfigMissing = false, ConfigShort = false, ConfigDirectory = false;
    bool AreasMissing = false;
    std::string Lists[3];  // complete, new files, top; as read
    std::vector<InputEntry> Inputs;
    std::vector<Area> Areas;
    std::string AreaDirectories[4];  // relative to the run directory
    long long WriteFault = -1;
};

std::string AscName(int number) {
    char name[16];
    std::snprintf(name, sizeof name, "File%03d.ASC", number);
    return name;
}

// Builds the tree from the input. Returns what the checks need to know.
Base BuildBase(FuzzInput& in) {
    Base base;
    const std::uint8_t run = in.Byte();
    const std::uint8_t configKind = in.Byte();
    base.RunFlags = run;
    base.Today = static_cast<std::uint16_t>(in.Byte());
    base.Today |= static_cast<std::uint16_t>(in.Byte() << 8);
    const std::uint8_t extras = in.Byte();
    const unsigned fault = in.Byte() | static_cast<unsigned>(in.Byte()) << 8;
    base.Run = kArguments[run & 3];
    if (extras & 0x80) base.WriteFault = fault;

    const bool lower = (run & 0x20) != 0;
    MakeDirectory(g_Run);
    MakeDirectory(g_Run + "/EZY");
    const std::string fileBase = lower ? "EZY/filebase" : "EZY/FileBase";
    MakeDirectory(g_Run + "/" + fileBase);
    base.Inputs.push_back({"EZY", true, {}});
    base.Inputs.push_back({fileBase, true, {}});
    for (int k = 0; k < 4; ++k) {
        base.AreaDirectories[k] = fileBase + (lower ? "/area" : "/Area") + std::to_string(k + 1);
        MakeDirectory(g_Run + "/" + base.AreaDirectories[k]);
        base.Inputs.push_back({base.AreaDirectories[k], true, {}});
    }

    // The configuration.
    std::string config = in.Bytes(kConfigBytes);
    ConfineName(config, 0, kBannerNames);
    base.Lists[0] = ConfineName(config, 51, kListNames);
    base.Lists[1] = ConfineName(config, 102, kListNames);
    base.Lists[2] = ConfineName(config, 155, kListNames);
    const unsigned configDetail = configKind >> 3;
    std::string configName = "VELDORIN.CFA";
    switch (configKind & 7) {
        case 3: config += in.Bytes(configDetail); break;
        case 4: configName = "veldorin.cfa"; break;
        case 5: config.resize(std::min<std::size_t>(configDetail * 9, kConfigBytes - 1)); break;
        default: break;
    }
    if ((configKind & 7) == 6) {
        base.ConfigMissing = true;
    } else if ((configKind & 7) == 7) {
        base.ConfigDirectory = true;
        MakeDirectory(g_Run + "/" + configName);
        base.Inputs.push_back({configName, true, {}});
    } else {
        base.ConfigShort = (configKind & 7) == 5;
        WriteFile(g_Run + "/" + configName, config);
        base.Inputs.push_back({configName, false, config});
    }
    base.ConfigLoaded = base.Run.Config && !base.ConfigMissing && !base.ConfigShort && !base.ConfigDirectory;

    // The banner, replaced when a list of the run has its name.
    const std::string bannerText = in.Bytes(in.Byte());
    if ((extras & 0x40) == 0) {
        WriteFile(g_Run + "/BANNER.TXT", bannerText);
        InputEntry entry{"BANNER.TXT", false, bannerText};
        for (const std::string& list : base.Lists)
            if (base.ConfigLoaded && SameIgnoringCase(list, "BANNER.TXT")) entry.MayChange = true;
        base.Inputs.push_back(entry);
    }

    // The areas and their record files.
    std::string areas;
    int number = 0;
    const int areaCount = in.Byte() % 9;
    for (int i = 0; i < areaCount && !in.Done(); ++i) {
        const std::uint8_t kind = in.Byte();
        const int g = kind >> 2;
        const int gap = g < 40 ? g : 40 + (g - 40) * 16;
        areas.append(static_cast<std::size_t>(gap) * kAreaBytes, '\0');
        number += gap + 1;
        std::string record = in.Bytes(kAreaBytes);
        BlankLineEnds(record, 0, 30);
        areas += record;
        base.Areas.push_back({number, record[0] != 0});

        const std::uint8_t counts = in.Byte();
        std::string files;
        for (int r = 0; r < (counts & 7); ++r) {
            std::string file = in.Bytes(kFileBytes);
            BlankLineEnds(file, 0, 12);
            BlankLineEnds(file, 13, 50);
            BlankLineEnds(file, 72, 35);
            files += file;
        }
        files += in.Bytes(static_cast<std::size_t>((counts >> 3) * 7 % kFileBytes));
        if (number > kLastAreaWithFiles || (kind & 3) == 2) continue;
        char name[16];
        std::snprintf(name, sizeof name, lower ? "file%03d.bbs" : "File%03d.BBS", number);
        const std::string path = base.AreaDirectories[(number - 1) / 100] + "/" + name;
        if ((kind & 3) == 3) {
            MakeDirectory(g_Run + "/" + path);
            base.Inputs.push_back({path, true, {}});
        } else {
            WriteFile(g_Run + "/" + path, files);
            base.Inputs.push_back({path, false, files});
        }
    }
    areas += in.Bytes(extras % 0x40 % kAreaBytes);
    const std::string areasName = lower ? "EZY/files.ezy" : "EZY/FILES.EZY";
    switch (run >> 6) {
        case 2: base.AreasMissing = true; break;
        case 3:
            MakeDirectory(g_Run + "/" + areasName);
            base.Inputs.push_back({areasName, true, {}});
            break;
        default:
            WriteFile(g_Run + "/" + areasName, areas);
            base.Inputs.push_back({areasName, false, areas});
            break;
    }
    return base;
}

// The run in the run directory, with EZY and today set from the input.
int RunInProcess(const Base& base, std::string& screen) {
    const std::uint8_t run = base.RunFlags;
    const std::uint16_t today = base.Today;
    std::string ezy = (run & 0x04) ? g_Run + "/EZY" : "EZY";
    if (run & 0x08) std::replace(ezy.begin(), ezy.end(), '/', '\\');
    if (run & 0x10) ezy += (run & 0x08) ? '\\' : '/';
    FUZZ_CHECK(setenv("EZY", ezy.c_str(), 1) == 0);

    // A zeroed state per run, made in the same memory each time: mapping half
    // a megabyte afresh for every input would take much of the run's time.
    alignas(GeneratorState) static unsigned char storage[sizeof(GeneratorState)];
    GeneratorState* state = new (storage) GeneratorState();
    InitConsole(state->Screen, ConsoleMode::Plain);
    // The run's date, its month and day folded into range.
    FixToday(DosDate{1980 + (today >> 9), ((today >> 5) & 15) % 12 + 1, 1 + (today & 31) % 31});

    FUZZ_CHECK(ftruncate(STDOUT_FILENO, 0) == 0);
    FUZZ_CHECK(lseek(STDOUT_FILENO, 0, SEEK_SET) == 0);
    FUZZ_CHECK(chdir(g_Run.c_str()) == 0);
    int code = 0;
    {
        const ScreenCapture capture(screen);
        SetWriteFaultAfter(base.WriteFault);
        code = RunGenerator(*state, base.Run.Count, base.Run.List);
        // Files a run left open are closed with the state, as at the program's end.
        state->~GeneratorState();
        SetWriteFaultAfter(-1);
    }
    FUZZ_CHECK(chdir(g_Start.c_str()) == 0);
    return code;
}

std::string ReadStandardOutput() {
    struct stat info;
    FUZZ_CHECK(fstat(STDOUT_FILENO, &info) == 0);
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    FUZZ_CHECK(pread(STDOUT_FILENO, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()));
    return bytes;
}

[[noreturn]] void FailOn(const char* what, const std::string& path) {
    std::fprintf(stderr, "%s: %s\n", what, path.c_str());
    std::abort();
}

struct TreeFindings {
    std::vector<int> Headers;  // area numbers with a .ASC
    long long OutputBytes = 0;
};

// Every entry of the run directory is an input, a list of the run in the run
// directory itself, or a named area's header in that area's directory.
TreeFindings CheckTree(const Base& base, int code) {
    TreeFindings found;
    for (auto it = fs::recursive_directory_iterator(g_Run); it != fs::recursive_directory_iterator(); ++it) {
        const std::string full = it->path().string();
        const std::string relative = full.substr(g_Run.size() + 1);
        const std::size_t slash = relative.rfind('/');
        const std::string name = slash == std::string::npos ? relative : relative.substr(slash + 1);
        const std::string parent = slash == std::string::npos ? "." : relative.substr(0, slash);
        bool known = false;
        for (const InputEntry& entry : base.Inputs) {
            if (entry.Path != relative) continue;
            known = true;
            if (entry.Directory != it->is_directory()) FailOn("input changed kind", relative);
            if (!entry.Directory && !entry.MayChange && ReadFile(it->path().string()) != entry.Bytes)
                FailOn("input file changed", relative);
        }
        if (known) continue;
        if (it->is_directory() || it->is_symlink() || !it->is_regular_file()) FailOn("unexpected entry", relative);
        found.OutputBytes += static_cast<long long>(it->file_size());
        if (parent == ".") {
            bool list = false;
            for (const std::string& listName : base.Lists) list = list || (base.ConfigLoaded && SameIgnoringCase(name, listName));
            if (!list) FailOn("unexpected file", relative);
            continue;
        }
        int area = 0;
        for (int k = 0; k < 4 && area == 0; ++k) {
            if (parent != base.AreaDirectories[k]) continue;
            for (const Area& a : base.Areas)
                if (a.Named && a.Number <= kLastAreaWithFiles && (a.Number - 1) / 100 == k &&
                    SameIgnoringCase(name, AscName(a.Number)))
                    area = a.Number;
        }
        if (area == 0 || !base.Run.Header) FailOn("file not of a named area's header", relative);
        if (code == 0 && !IsCompleteHeader(ReadFile(it->path().string()))) FailOn("incomplete header", relative);
        found.Headers.push_back(area);
    }
    // Nothing beside the run directory but the captured standard output.
    for (const auto& entry : fs::directory_iterator(g_Scratch)) {
        const std::string name = entry.path().filename().string();
        if (name != "run" && name != "stdout") FailOn("file outside the run directory", entry.path().string());
    }
    return found;
}

// Whether an input of the run directory itself has the name, in any letter case.
bool IsInputName(const Base& base, const std::string& name) {
    for (const InputEntry& entry : base.Inputs)
        if (entry.Path.find('/') == std::string::npos && SameIgnoringCase(entry.Path, name)) return true;
    return false;
}

// The file of the run directory that the list name gives, in any letter case.
std::string FindList(const std::string& listName) {
    for (const auto& entry : fs::directory_iterator(g_Run))
        if (SameIgnoringCase(entry.path().filename().string(), listName)) return ReadFile(entry.path().string());
    return "<missing>";
}

// Whether a screen line starts with `text`. Area names on the progress line
// may hold any text, but they start in column 17, so they cannot pose as a message.
bool HasLineStarting(const std::string& screen, const std::string& text) {
    return screen.compare(0, text.size(), text) == 0 || screen.find("\n" + text) != std::string::npos;
}

void CheckScreen(int code, const std::string& screen) {
    if (code == 0) {
        FUZZ_CHECK(!HasLineStarting(screen, "Runtime error "));
    } else if (code == 1) {
        FUZZ_CHECK(HasLineStarting(screen, "Veldorin can not locate your FILES.EZY file anywhere.") ||
                   HasLineStarting(screen, "FILES.EZY seems to be locked") ||
                   HasLineStarting(screen, "were in use by another program."));
    } else {
        char report[32];
        std::snprintf(report, sizeof report, "Runtime error %03d at ", code);
        FUZZ_CHECK(HasLineStarting(screen, report));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    MakeFuzzerPathsAbsolute(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (g_Scratch.empty()) MakeScratch();
    FuzzInput in{data, size};
    const Base base = BuildBase(in);

    const int freeBefore = LowestFreeDescriptor();
    std::string screen;
    const int code = RunInProcess(base, screen);
    FUZZ_CHECK(LowestFreeDescriptor() == freeBefore);

    const int kCodes[] = {0, 1, 2, 3, 5, 100, 101, 103};
    if (std::find(std::begin(kCodes), std::end(kCodes), code) == std::end(kCodes))
        FailOn("exit code not one the program documents", std::to_string(code));
    if (std::getenv("FUZZ_SHOW") != nullptr) std::fprintf(stderr, "exit code %d, screen:\n%s\n", code, screen.c_str());
    CheckScreen(code, screen);

    // The outcomes the configuration and FILES.EZY decide alone. A run gets
    // to the scan when its configuration loads or when it names none.
    const bool scanned = base.ConfigLoaded || !base.Run.Config;
    if (base.Run.Config && base.ConfigMissing) {
        FUZZ_CHECK(code == 0);
        FUZZ_CHECK(HasLineStarting(screen, "VELDORIN.CFA not found - please run VELDCONF"));
    }
    if (base.Run.Config && base.ConfigShort) FUZZ_CHECK(code == 100);
    if (base.Run.Config && base.ConfigDirectory) FUZZ_CHECK(code == 103);
    if (scanned && base.AreasMissing) FUZZ_CHECK(code == 1);

    const TreeFindings found = CheckTree(base, code);
    const std::string out = ReadStandardOutput();

    if (code == 0 && base.ConfigLoaded) {
        // Every list is whole, also where two lists share a name in any
        // letter case: the one written last replaces the other.
        if (base.Lists[0].empty()) FUZZ_CHECK(IsCompleteList(out));
        for (const std::string& list : base.Lists) {
            if (!list.empty() && !IsCompleteList(FindList(list))) FailOn("incomplete list", list);
        }
    }
    // A file base that cannot be read ends the run before any list is
    // complete: none is left behind, not even a partial one.
    if (code == 1 && base.ConfigLoaded) {
        for (const std::string& list : base.Lists) {
            if (!list.empty() && !IsInputName(base, list) && FindList(list) != "<missing>")
                FailOn("list left by a failed run", list);
        }
    }
    if (!(base.ConfigLoaded && base.Lists[0].empty())) FUZZ_CHECK(out.empty());
    if (code == 0 && scanned && base.Run.Header) {
        for (const Area& area : base.Areas)
            if (area.Named && area.Number <= kLastAreaWithFiles)
                FUZZ_CHECK(std::find(found.Headers.begin(), found.Headers.end(), area.Number) != found.Headers.end());
    }
    // Every byte in an output was written, so a run that had to write more than
    // the fault let through has met the fault, and cannot have ended with 0.
    if (code == 0 && base.WriteFault >= 0)
        FUZZ_CHECK(found.OutputBytes + static_cast<long long>(out.size()) <= base.WriteFault);

    std::error_code error;
    fs::remove_all(g_Run, error);
    FUZZ_CHECK(!error);
    return 0;
}
