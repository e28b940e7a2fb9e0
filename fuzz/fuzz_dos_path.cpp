// ResolveDosPath on arbitrary DOS paths, resolved inside a scratch directory
// that holds a few entries in mixed letter case. The result always fits its
// buffer and is ended by a NUL; it is valid exactly when the mapped path fits
// (one "/" per separator run, a leading "/" for an absolute path, a trailing
// one for a path that ends in a separator); a relative path stays relative;
// each result component is the input's component in some letter case, one
// per non-empty input component; and a path naming an entry of the scratch
// tree in any letter case resolves to that entry, under its exact name when
// the input gives it. A path on drive Q: is all that below the scratch
// directory, which VELDORIN_DRIVE_Q names, without the ".." components that
// would climb above it (DOS keeps them at the drive's root), so it never
// leaves the directory; one on any other drive, which has no variable, is
// not valid and keeps the input as given.
//
// An input starting with a byte of 0xF0 or above is repeated up to about
// 4 KiB (the first byte's low bits shift the length), so that paths at and
// around the buffer's capacity are tried.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "dos_path.h"
#include "fuzz_check.h"

namespace {

std::string g_Scratch;
std::string g_StartDirectory;

// The scratch tree: directories end in "/". "Twin" and "TWIN" differ in case only.
const char* const kEntries[] = {
    "FileBase/",   "FileBase/Area1/", "FileBase/Area1/File001.BBS", "FileBase/area2/", "MiXeD.TxT",
    "UPPER.TXT",   "lower.txt",       "Dir/",                       "Dir/SUB/",        "Dir/SUB/deep.Name",
    "Twin",        "TWIN",
};

void MakeScratch() {
    g_Scratch = MakeScratchDirectory("fuzz_dos_path");
    g_StartDirectory = std::filesystem::current_path().string();
    for (std::string_view entry : kEntries) {
        const std::string path = g_Scratch + "/" + std::string(entry);
        if (entry.back() == '/') {
            FUZZ_CHECK(mkdir(path.c_str(), 0755) == 0);
        } else {
            FILE* file = std::fopen(path.c_str(), "wb");
            FUZZ_CHECK(file != nullptr);
            FUZZ_CHECK(std::fclose(file) == 0);
        }
    }
    for (char letter = 'A'; letter <= 'Z'; ++letter) unsetenv(DriveVariableOf(letter).Name);
    FUZZ_CHECK(setenv(DriveVariableOf('Q').Name, g_Scratch.c_str(), 1) == 0);
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::vector<std::string_view> Components(std::string_view path, bool (*separator)(char)) {
    std::vector<std::string_view> parts;
    std::size_t at = 0;
    while (at < path.size()) {
        while (at < path.size() && separator(path[at])) ++at;
        std::size_t end = at;
        while (end < path.size() && !separator(path[end])) ++end;
        if (end > at) parts.push_back(path.substr(at, end - at));
        at = end;
    }
    return parts;
}

std::string Joined(const std::vector<std::string_view>& parts) {
    std::string path;
    for (std::string_view part : parts) {
        if (!path.empty()) path += '/';
        path.append(part);
    }
    return path;
}

// The scratch entries that `path` names in some letter case.
std::vector<std::string> MatchingEntries(std::string_view path) {
    std::vector<std::string> matches;
    for (std::string_view entry : kEntries) {
        if (entry.back() == '/') entry.remove_suffix(1);
        if (SameIgnoringCase(entry, path)) matches.emplace_back(entry);
    }
    return matches;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    MakeFuzzerPathsAbsolute(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (g_Scratch.empty()) MakeScratch();

    std::string dosPath(reinterpret_cast<const char*>(data), size);
    if (size > 0 && data[0] >= 0xF0) {
        const std::size_t want = kHostPathCapacity - 16 + 2 * (data[0] & 0x0F);
        const std::string piece = dosPath.substr(1);
        dosPath.clear();
        while (!piece.empty() && dosPath.size() < want) dosPath += piece;
        dosPath.resize(piece.empty() ? 0 : want);
    }

    // Relative paths are resolved from the scratch directory, which holds the entries.
    FUZZ_CHECK(chdir(g_Scratch.c_str()) == 0);
    std::unique_ptr<HostPath> host(new HostPath);
    std::memset(host->Chars, 'X', sizeof host->Chars);
    host->Length = 12345;
    ResolveDosPath(dosPath, *host);
    FUZZ_CHECK(chdir(g_StartDirectory.c_str()) == 0);

    FUZZ_CHECK(host->Length < kHostPathCapacity);
    FUZZ_CHECK(host->Chars[host->Length] == 0);
    std::string_view got = host->View();

    const char drive = DriveLetterOf(dosPath);
    if (drive != 0 && drive != 'Q') {
        FUZZ_CHECK(!host->Valid && host->UnmappedDrive == drive);
        FUZZ_CHECK(got == std::string_view(dosPath).substr(0, kHostPathCapacity - 1));
        return 0;
    }
    FUZZ_CHECK(host->UnmappedDrive == 0);
    // On drive Q: the rest of the path, whether it starts with a separator or
    // not, is taken below the scratch directory as a relative path is.
    std::string_view rest = dosPath;
    std::size_t rootLength = 0;
    if (drive == 'Q') {
        rest.remove_prefix(2);
        rootLength = g_Scratch.size() + 1;
        if (host->Valid) {
            FUZZ_CHECK(got.substr(0, rootLength) == g_Scratch + "/");
            got.remove_prefix(rootLength);
        }
    }

    const bool absolute = drive == 0 && !rest.empty() && IsSeparator(rest.front());
    std::vector<std::string_view> parts = Components(rest, IsSeparator);
    bool endsInSeparator = !rest.empty() && IsSeparator(rest.back());
    if (drive == 'Q') {
        // ".." at the drive's root stays there; after one that is dropped the
        // path ends in the separator of the part before it.
        std::vector<std::string_view> kept;
        int depth = 0;
        bool lastDropped = false;
        for (std::string_view part : parts) {
            lastDropped = part == ".." && depth == 0;
            if (lastDropped) continue;
            depth += part == ".." ? -1 : part == "." ? 0 : 1;
            kept.push_back(part);
        }
        parts = kept;
        endsInSeparator = endsInSeparator || lastDropped;
    }
    std::size_t wantLength = rootLength + (absolute ? 1 : 0);
    for (std::string_view part : parts) wantLength += part.size();
    if (!parts.empty()) wantLength += parts.size() - 1;
    if (!parts.empty() && endsInSeparator) wantLength += 1;
    FUZZ_CHECK(host->Valid == (wantLength < kHostPathCapacity));
    if (!host->Valid) return 0;

    FUZZ_CHECK(got.size() + rootLength == wantLength);
    if (!absolute) FUZZ_CHECK(got.empty() || got.front() != '/');
    if (absolute) FUZZ_CHECK(got.front() == '/');
    const std::vector<std::string_view> gotParts = Components(got, [](char c) { return c == '/'; });
    FUZZ_CHECK(gotParts.size() == parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) FUZZ_CHECK(SameIgnoringCase(gotParts[i], parts[i]));
    FUZZ_CHECK(got.empty() || (got.back() == '/') == endsInSeparator);
    if (drive == 'Q') {
        // Never above the drive's directory.
        int depth = 0;
        for (std::string_view part : gotParts) {
            depth += part == ".." ? -1 : part == "." ? 0 : 1;
            FUZZ_CHECK(depth >= 0);
        }
    }

    // A relative path to a scratch entry in any letter case finds that entry,
    // the exact name first.
    if (!absolute && !parts.empty()) {
        const std::string wanted = Joined(parts);
        const std::vector<std::string> matches = MatchingEntries(wanted);
        if (!matches.empty()) {
            const std::string resolved = Joined(gotParts);
            bool found = false;
            for (const std::string& match : matches) found = found || match == resolved;
            FUZZ_CHECK(found);
            for (const std::string& match : matches)
                if (match == wanted) FUZZ_CHECK(resolved == wanted);
        }
    }
    return 0;
}
