// Case-insensitive resolution of DOS paths.
#include "dos_path.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

#include "system.h"

namespace {

bool SameIgnoringAsciiCase(std::string_view a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size(); ++i) {
        if (b[i] == 0 || UpperAscii(a[i]) != UpperAscii(b[i])) return false;
    }
    return b[i] == 0;
}

bool AppendBytes(HostPath& path, std::string_view bytes) {
    if (path.Length + bytes.size() >= kHostPathCapacity) return false;
    std::memcpy(path.Chars + path.Length, bytes.data(), bytes.size());
    path.Length += bytes.size();
    path.Chars[path.Length] = 0;
    return true;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsSeparatorAtStart(std::string_view path) { return !path.empty() && IsSeparator(path.front()); }

// `root` ("", "/" or a drive's directory with its "/"), then the path with
// "/" for every run of separators, each component as given. False when it
// does not fit.
bool JoinAsGiven(std::string_view root, std::string_view dosPath, HostPath& out) {
    out.Length = 0;
    out.Chars[0] = 0;
    bool first = true;
    if (!AppendBytes(out, root)) return false;
    for (std::size_t at = 0; at < dosPath.size();) {
        while (at < dosPath.size() && IsSeparator(dosPath[at])) ++at;
        std::size_t end = at;
        while (end < dosPath.size() && !IsSeparator(dosPath[end])) ++end;
        if (end == at) break;
        if (!first && !AppendBytes(out, "/")) return false;
        first = false;
        if (!AppendBytes(out, dosPath.substr(at, end - at))) return false;
        at = end;
    }
    if (!dosPath.empty() && IsSeparator(dosPath.back()) && out.Length > 0 && out.Chars[out.Length - 1] != '/')
        return AppendBytes(out, "/");
    return true;
}

}  // namespace

bool FindOtherSpelling(const char* directory, std::string_view name, char* found, std::size_t foundCapacity) {
    DIR* dir = opendir(directory[0] == 0 ? "." : directory);
    if (dir == nullptr) return false;
    // Every entry is looked at, so the choice among several spellings does
    // not depend on the order the directory happens to list them in.
    bool matched = false;
    while (const dirent* entry = readdir(dir)) {
        if (!SameIgnoringAsciiCase(name, entry->d_name) || std::strlen(entry->d_name) >= foundCapacity) continue;
        if (matched && std::strcmp(entry->d_name, found) >= 0) continue;
        std::strcpy(found, entry->d_name);
        matched = true;
    }
    closedir(dir);
    return matched;
}

namespace {

// Where `entry` stands in a lookup's order: its place among the preferred
// spellings, or after all of them.
int PreferenceOf(const char* entry, const std::string_view* preferred, int preferredCount) {
    for (int i = 0; i < preferredCount; ++i)
        if (preferred[i] == entry) return i;
    return preferredCount;
}

// Puts `entry` into the kept spellings by the lookup's order.
void KeepSpelling(Spellings& out, const char* entry, const std::string_view* preferred, int preferredCount) {
    const int rank = PreferenceOf(entry, preferred, preferredCount);
    const int kept = out.Count < kSpellingsKept ? out.Count : kSpellingsKept;
    int at = kept;
    while (at > 0) {
        const char* before = out.Names[at - 1];
        const int beforeRank = PreferenceOf(before, preferred, preferredCount);
        if (beforeRank < rank || (beforeRank == rank && std::strcmp(before, entry) < 0)) break;
        --at;
    }
    ++out.Count;
    if (at == kSpellingsKept) return;
    const int last = kept < kSpellingsKept ? kept : kSpellingsKept - 1;
    for (int i = last; i > at; --i) std::memcpy(out.Names[i], out.Names[i - 1], kEntryNameCapacity);
    std::strcpy(out.Names[at], entry);
}

}  // namespace

void FindSpellings(const char* directory, std::string_view name, const std::string_view* preferred,
                   int preferredCount, Spellings& out) {
    out.Count = 0;
    DIR* dir = opendir(directory[0] == 0 ? "." : directory);
    if (dir != nullptr) {
        while (const dirent* entry = readdir(dir)) {
            if (!SameIgnoringAsciiCase(name, entry->d_name) || std::strlen(entry->d_name) >= kEntryNameCapacity)
                continue;
            KeepSpelling(out, entry->d_name, preferred, preferredCount);
        }
        closedir(dir);
        return;
    }
    // A directory that may be searched but not read still shows the names asked for.
    for (int i = 0; i < preferredCount; ++i) {
        HostPath path;
        if (!AppendBytes(path, directory) || (directory[0] != 0 && !AppendBytes(path, "/")) ||
            !AppendBytes(path, preferred[i]) || preferred[i].size() >= kEntryNameCapacity)
            continue;
        struct stat info;
        if (lstat(path.Chars, &info) != 0) continue;
        char entry[kEntryNameCapacity];
        std::memcpy(entry, preferred[i].data(), preferred[i].size());
        entry[preferred[i].size()] = 0;
        KeepSpelling(out, entry, preferred, preferredCount);
    }
}

namespace {

// Resolves `dosPath` below `root`: the host directory it starts from with
// its "/" ("" for the current directory), which is taken as it is.
void ResolveBelow(std::string_view root, std::string_view dosPath, HostPath& out) {
    // Usually every component exists under its exact name: then one lookup
    // of the whole path does, instead of one per component.
    struct stat exact;
    if (JoinAsGiven(root, dosPath, out) && out.Length > 0 && lstat(out.Chars, &exact) == 0) {
        out.Valid = true;
        return;
    }
    out.Length = 0;
    out.Chars[0] = 0;
    out.Valid = false;

    if (!AppendBytes(out, root)) return;

    // Once one component is missing, nothing below it can exist: the rest is taken as given.
    bool searching = true;
    std::size_t at = 0;
    bool first = true;
    while (at < dosPath.size()) {
        while (at < dosPath.size() && IsSeparator(dosPath[at])) ++at;
        std::size_t end = at;
        while (end < dosPath.size() && !IsSeparator(dosPath[end])) ++end;
        if (end == at) break;
        const std::string_view component = dosPath.substr(at, end - at);
        at = end;

        if (!first && !AppendBytes(out, "/")) return;
        first = false;
        const std::size_t before = out.Length;
        if (!AppendBytes(out, component)) return;
        if (!searching || component == "." || component == "..") continue;

        struct stat info;
        if (lstat(out.Chars, &info) == 0) continue;
        if (errno != ENOENT) {
            searching = false;
            continue;
        }
        // Not there under its exact name: look for it in another letter case.
        out.Length = before;
        out.Chars[before] = 0;
        char found[256];
        if (FindOtherSpelling(out.Chars, component, found, sizeof found)) {
            if (!AppendBytes(out, found)) return;
        } else {
            if (!AppendBytes(out, component)) return;
            searching = false;
        }
    }
    // A path that ended in a separator keeps it, so it still names a directory.
    if (!dosPath.empty() && IsSeparator(dosPath.back()) && out.Length > 0 && out.Chars[out.Length - 1] != '/' &&
        !AppendBytes(out, "/"))
        return;
    out.Valid = true;
}

}  // namespace

DriveVariable DriveVariableOf(char driveLetter) {
    DriveVariable variable;
    std::memcpy(variable.Name, kDriveVariableStem.data(), kDriveVariableStem.size());
    variable.Name[kDriveVariableStem.size()] = UpperAscii(driveLetter);
    return variable;
}

char DriveLetterOf(std::string_view dosPath) {
    if (dosPath.size() < 2 || dosPath[1] != ':') return 0;
    const char letter = UpperAscii(dosPath[0]);
    return letter >= 'A' && letter <= 'Z' ? letter : 0;
}

namespace {

// The directory that stands for the drive, or nullptr when none is set.
const char* DriveDirectory(char driveLetter) {
    const char* directory = ReadEnvironment(DriveVariableOf(driveLetter).Name);
    return directory == nullptr || *directory == 0 ? nullptr : directory;
}

}  // namespace

char UnmappedDriveOf(std::string_view dosPath) {
    const char drive = DriveLetterOf(dosPath);
    return drive != 0 && DriveDirectory(drive) == nullptr ? drive : 0;
}

void ResolveDosPath(std::string_view dosPath, HostPath& out) {
    out.UnmappedDrive = 0;
    const char drive = DriveLetterOf(dosPath);
    if (drive == 0) {
        ResolveBelow(IsSeparatorAtStart(dosPath) ? "/" : "", dosPath, out);
        return;
    }
    const char* directory = DriveDirectory(drive);
    if (directory == nullptr) {
        // Never a relative path "C:/...": the name stays as given for the messages.
        out.Length = 0;
        out.Chars[0] = 0;
        AppendBytes(out, dosPath.substr(0, kHostPathCapacity - 1));
        out.Valid = false;
        out.UnmappedDrive = drive;
        return;
    }
    // The drive's directory as set, without the separators at its end; "C:"
    // and "C:\" alike start at its root.
    std::string_view root = directory;
    while (root.size() > 1 && root.back() == '/') root.remove_suffix(1);
    HostPath rootPath;
    if (!AppendBytes(rootPath, root) || (root != "/" && !AppendBytes(rootPath, "/"))) {
        out.Length = 0;
        out.Chars[0] = 0;
        out.Valid = false;
        return;
    }
    ResolveBelow(rootPath.View(), dosPath.substr(2), out);
}

bool MakeEzyPath(std::string_view value, Text<kEzyPathCapacity>& path) {
    path.Length = 0;
    if (value.empty()) return true;
    const char last = value.back();
    const bool ended = last == '/' || last == '\\';
    // Never cut: a shorter prefix would name another directory.
    if (value.size() + (ended ? 0 : 1) > kEzyPathCapacity) return false;
    Assign(path, value);
    if (ended) return true;
    const bool dosNotation = value.find('\\') != std::string_view::npos || (value.size() >= 2 && value[1] == ':');
    Append(path, dosNotation ? '\\' : '/');
    return true;
}
