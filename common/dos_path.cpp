// Case-insensitive resolution of DOS paths, and the run's cache of the
// directories read for it.
#include "dos_path.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <dirent.h>
#include <sys/stat.h>

#include "system.h"
#include "system_calls.h"

namespace {

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
    return true;
}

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

namespace {

constexpr int kNoName = -1;

// The run's directories, or none.
DirectoryCache* g_Cache = nullptr;

std::uint32_t FoldHash(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (char c : name) hash = (hash ^ static_cast<unsigned char>(UpperAscii(c))) * 16777619u;
    return hash;
}

// Opens `directory` (empty: the current one) for reading its entries. A
// directory that is not there, or that may be searched but not listed,
// leaves `error` 0: only exact names are found in it. Any other failure is
// the error of the lookup.
DIR* OpenDirectory(const char* directory, int& error) {
    DIR* dir = Retried(g_SystemCalls.Opendir)(directory[0] == 0 ? "." : directory);
    if (dir == nullptr) error = errno == ENOENT || errno == ENOTDIR || errno == EACCES ? 0 : errno;
    return dir;
}

// The next entry; null at the end, or with `error` set when the read failed.
const dirent* ReadEntry(DIR* dir, int& error) {
    errno = 0;
    const dirent* entry = g_SystemCalls.Readdir(dir);
    if (entry == nullptr && errno != 0) error = errno;
    return entry;
}

// The directory part of `path`, with its separator: "" for a bare name.
std::string_view DirectoryPart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

// Only absolute directories are kept: a relative one would name another
// directory after a change of the current one.
bool Cacheable(std::string_view directory) { return !directory.empty() && directory.front() == '/'; }

ListedDirectory* FindListedByPath(std::string_view directory) {
    if (g_Cache == nullptr) return nullptr;
    for (int i = 0; i < g_Cache->ListedCount; ++i) {
        ListedDirectory& listed = g_Cache->Listed[i];
        if (listed.InUse && std::string_view(listed.Path, listed.PathLength) == directory) return &listed;
    }
    return nullptr;
}

const char* NameOf(const ListedName& entry) { return g_Cache->NameBytes.data() + entry.Offset; }

int ListingIndex(const ListedDirectory& listed) { return static_cast<int>(&listed - g_Cache->Listed); }

std::size_t HomeSlot(std::uint32_t fold, int listing) {
    const std::uint32_t key = fold ^ (static_cast<std::uint32_t>(listing) * 0x9e3779b9u);
    return key & (g_Cache->Slots.size() - 1);
}

void PutInSlots(int name) {
    const ListedName& entry = g_Cache->Names[name];
    std::vector<int>& slots = g_Cache->Slots;
    std::size_t at = HomeSlot(entry.Fold, entry.Listing);
    while (slots[at] != kNoName) at = (at + 1) & (slots.size() - 1);
    slots[at] = name;
}

// Builds the slots anew for every name, in a table of `size` slots.
void RebuildSlots(std::size_t size) {
    g_Cache->Slots.assign(size, kNoName);
    for (std::size_t i = 0; i < g_Cache->Names.size(); ++i) PutInSlots(static_cast<int>(i));
}

// Calls `visit` with every name of `listed` that folds to the fold of
// `name`, until it returns false.
template <typename Visit>
void VisitSameFold(const ListedDirectory& listed, std::string_view name, Visit visit) {
    const std::vector<int>& slots = g_Cache->Slots;
    if (slots.empty()) return;
    const std::uint32_t fold = FoldHash(name);
    const int listing = ListingIndex(listed);
    for (std::size_t at = HomeSlot(fold, listing); slots[at] != kNoName; at = (at + 1) & (slots.size() - 1)) {
        ListedName& entry = g_Cache->Names[slots[at]];
        if (entry.Listing != listing || entry.Fold != fold || !SameIgnoringAsciiCase(name, NameOf(entry))) continue;
        if (!visit(entry)) return;
    }
}

// Whether `name` is of a shape the run asks for.
bool IsWanted(std::string_view name) {
    // Most names of a large directory are told apart by their length alone.
    if (name.size() >= 64 || (g_Cache->WantedLengths >> name.size() & 1) == 0) return false;
    for (int i = 0; i < g_Cache->WantedCount; ++i) {
        const std::string_view pattern = g_Cache->Wanted[i];
        if (pattern.size() != name.size()) continue;
        std::size_t at = 0;
        while (at < name.size() && (pattern[at] == '#' ? name[at] >= '0' && name[at] <= '9'
                                                       : UpperAscii(name[at]) == pattern[at]))
            ++at;
        if (at == name.size()) return true;
    }
    return false;
}

// Adds `name` to the names of `listed`.
void AddName(ListedDirectory& listed, std::string_view name) {
    DirectoryCache& cache = *g_Cache;
    ListedName entry;
    entry.Fold = FoldHash(name);
    entry.Offset = static_cast<std::uint32_t>(cache.NameBytes.size());
    entry.Listing = ListingIndex(listed);
    entry.Present = true;
    cache.NameBytes.insert(cache.NameBytes.end(), name.begin(), name.end());
    cache.NameBytes.push_back(0);
    cache.Names.push_back(entry);
    if (cache.Names.size() * 2 > cache.Slots.size()) {
        RebuildSlots(cache.Slots.empty() ? 1024 : cache.Slots.size() * 2);
    } else {
        PutInSlots(static_cast<int>(cache.Names.size() - 1));
    }
}

// Adds a name read from the directory of `listed` while the budget lasts,
// and past it only when it is wanted.
void KeepReadName(ListedDirectory& listed, std::string_view name) {
    const DirectoryCache& cache = *g_Cache;
    if ((cache.Names.size() < static_cast<std::size_t>(kAnyNameCount) &&
         cache.NameBytes.size() + name.size() + 1 <= kAnyNameBytes) ||
        IsWanted(name)) {
        AddName(listed, name);
    } else {
        listed.Partial = true;
    }
}

enum class Listed { Found, Absent, Unknown };

// The present name of `listed` that is exactly `name`, or else the first in
// byte order that is `name` in another letter case, in `spelling`; Unknown
// when the listing may not hold every spelling of `name`.
Listed FindListedSpelling(const ListedDirectory& listed, std::string_view name, const char*& spelling) {
    spelling = nullptr;
    if (listed.Partial && !IsWanted(name)) return Listed::Unknown;
    VisitSameFold(listed, name, [&](const ListedName& entry) {
        if (!entry.Present) return true;
        const char* entryName = NameOf(entry);
        if (std::string_view(entryName) == name) {
            spelling = entryName;
            return false;
        }
        if (spelling == nullptr || std::strcmp(entryName, spelling) < 0) spelling = entryName;
        return true;
    });
    return spelling != nullptr ? Listed::Found : Listed::Absent;
}

// Reads `directory` (empty: the current one) into a new listing; null when it
// cannot be read, or when it may not be kept, with `dir` then left open for
// the caller to search.
ListedDirectory* ReadListing(const char* directory, DIR*& dir, int& error) {
    dir = OpenDirectory(directory, error);
    if (dir == nullptr) return nullptr;
    if (g_Cache == nullptr) return nullptr;
    ++g_Cache->Reads;
    const std::size_t length = std::strlen(directory);
    DirectoryCache& cache = *g_Cache;
    if (!Cacheable(directory) || cache.ListedCount == kListedDirectoryCount) return nullptr;
    struct stat info;
    if (Retried(g_SystemCalls.Fstat)(dirfd(dir), &info) != 0) return nullptr;
    ListedDirectory& listed = cache.Listed[cache.ListedCount];
    std::memcpy(listed.Path, directory, length + 1);
    listed.PathLength = length;
    listed.Device = info.st_dev;
    listed.Inode = info.st_ino;
    listed.Partial = false;
    const std::size_t namesBefore = cache.Names.size();
    const std::size_t bytesBefore = cache.NameBytes.size();
    while (const dirent* entry = ReadEntry(dir, error)) KeepReadName(listed, entry->d_name);
    g_SystemCalls.Closedir(dir);  // never again: it frees the stream whatever it reports
    dir = nullptr;
    if (error != 0) {
        // A listing cut short by a read error is no listing.
        cache.Names.resize(namesBefore);
        cache.NameBytes.resize(bytesBefore);
        RebuildSlots(cache.Slots.size());
        return nullptr;
    }
    listed.InUse = true;
    ++cache.ListedCount;
    return &listed;
}

// The listing of `directory`, read now if it has not been.
const ListedDirectory* ListingOf(const char* directory, DIR*& dir, int& error) {
    dir = nullptr;
    if (const ListedDirectory* listed = FindListedByPath(directory)) return listed;
    return ReadListing(directory, dir, error);
}

// Forgets the resolved directories that a change of `name` could resolve
// otherwise: those with a component that is `name` in any letter case.
void ForgetResolvedThrough(std::string_view name) {
    if (g_Cache == nullptr) return;
    for (int i = 0; i < g_Cache->ResolvedCount; ++i) {
        ResolvedDirectory& resolved = g_Cache->Resolved[i];
        std::string_view rest(resolved.HostPath, resolved.HostLength);
        while (resolved.InUse && !rest.empty()) {
            const std::size_t slash = rest.find('/');
            if (SameIgnoringAsciiCase(name, rest.substr(0, slash))) resolved.InUse = false;
            rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
        }
    }
}

// Applies `change` to every listing of the directory that holds `path`: the
// one read under that name, and any read under another name for it.
template <typename Change>
void ChangeListings(const char* path, Change change) {
    if (g_Cache == nullptr || (g_Cache->ListedCount == 0 && g_Cache->ResolvedCount == 0)) return;
    const std::string_view whole(path);
    const std::string_view directory = DirectoryPart(whole);
    const std::string_view name = whole.substr(directory.size());
    ForgetResolvedThrough(name);
    // The directory is known by its device and inode: those of a listing read
    // under the same name, or else found on the disk.
    ListedDirectory* named = FindListedByPath(directory);
    dev_t device = 0;
    ino_t inode = 0;
    if (named != nullptr) {
        device = named->Device;
        inode = named->Inode;
    } else {
        char room[kHostPathCapacity];
        if (directory.size() >= sizeof room) return;
        // A bare name's empty directory part has no bytes to copy.
        if (!directory.empty()) std::memcpy(room, directory.data(), directory.size());
        room[directory.size()] = 0;
        struct stat info;
        if (Retried(g_SystemCalls.Stat)(room[0] == 0 ? "." : room, &info) != 0) return;
        device = info.st_dev;
        inode = info.st_ino;
    }
    for (int i = 0; i < g_Cache->ListedCount; ++i) {
        ListedDirectory& listed = g_Cache->Listed[i];
        if (listed.InUse && listed.Device == device && listed.Inode == inode) change(listed, name);
    }
}

void MarkRemoved(ListedDirectory& listed, std::string_view name) {
    VisitSameFold(listed, name, [&](ListedName& entry) {
        if (entry.Present && std::string_view(NameOf(entry)) == name) entry.Present = false;
        return true;
    });
}

// The run's own names are kept whatever their shape: they are few.
void MarkAdded(ListedDirectory& listed, std::string_view name) {
    bool present = false;
    VisitSameFold(listed, name, [&](ListedName& entry) {
        if (std::string_view(NameOf(entry)) != name) return true;
        entry.Present = true;
        present = true;
        return false;
    });
    if (!present) AddName(listed, name);
}

const ResolvedDirectory* FindResolved(std::string_view dosDirectory) {
    if (g_Cache == nullptr) return nullptr;
    for (int i = 0; i < g_Cache->ResolvedCount; ++i) {
        const ResolvedDirectory& resolved = g_Cache->Resolved[i];
        if (resolved.InUse && std::string_view(resolved.DosPath, resolved.DosLength) == dosDirectory) return &resolved;
    }
    return nullptr;
}

void RememberResolved(std::string_view dosDirectory, std::string_view hostDirectory) {
    if (g_Cache == nullptr) return;
    DirectoryCache& cache = *g_Cache;
    int slot = 0;
    while (slot < cache.ResolvedCount && cache.Resolved[slot].InUse) ++slot;
    if (slot == kResolvedDirectoryCount) return;
    ResolvedDirectory& resolved = cache.Resolved[slot];
    std::memcpy(resolved.DosPath, dosDirectory.data(), dosDirectory.size());
    resolved.DosLength = dosDirectory.size();
    std::memcpy(resolved.HostPath, hostDirectory.data(), hostDirectory.size());
    resolved.HostLength = hostDirectory.size();
    resolved.InUse = true;
    if (slot == cache.ResolvedCount) ++cache.ResolvedCount;
}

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

// The spelling a path's resolution would take, through the directory cache.
void FindFirstSpelling(const char* directory, std::string_view name, Spellings& out) {
    int& error = out.ReadError;
    DIR* dir = nullptr;
    if (const ListedDirectory* listed = ListingOf(directory, dir, error)) {
        const char* spelling = nullptr;
        switch (FindListedSpelling(*listed, name, spelling)) {
            case Listed::Found:
                if (std::strlen(spelling) >= kEntryNameCapacity) return;
                std::strcpy(out.Names[0], spelling);
                out.Count = 1;
                return;
            case Listed::Absent:
                return;
            case Listed::Unknown:
                // A name of a shape the run does not ask for, in a directory
                // too large to keep whole: looked for on the disk.
                dir = OpenDirectory(directory, error);
                if (dir != nullptr) ++g_Cache->Reads;
                break;
        }
    }
    if (dir == nullptr) return;
    // Every entry is looked at, so the choice among several spellings does
    // not depend on the order the directory happens to list them in.
    bool matched = false;
    char* found = out.Names[0];
    while (const dirent* entry = ReadEntry(dir, error)) {
        if (!SameIgnoringAsciiCase(name, entry->d_name) || std::strlen(entry->d_name) >= kEntryNameCapacity) continue;
        if (matched && std::strcmp(entry->d_name, found) >= 0) continue;
        std::strcpy(found, entry->d_name);
        matched = true;
    }
    g_SystemCalls.Closedir(dir);  // never again: it frees the stream whatever it reports
    if (matched && error == 0) out.Count = 1;
}

}  // namespace

void FindSpellings(const char* directory, std::string_view name, const SpellingLookup& lookup, Spellings& out) {
    out.Count = 0;
    out.ReadError = 0;
    if (lookup.FirstThroughCache) {
        FindFirstSpelling(directory, name, out);
        return;
    }
    const std::string_view* preferred = lookup.Preferred;
    const int preferredCount = lookup.PreferredCount;
    DIR* dir = OpenDirectory(directory, out.ReadError);
    if (dir != nullptr) {
        while (const dirent* entry = ReadEntry(dir, out.ReadError)) {
            if (!SameIgnoringAsciiCase(name, entry->d_name) || std::strlen(entry->d_name) >= kEntryNameCapacity)
                continue;
            KeepSpelling(out, entry->d_name, preferred, preferredCount);
        }
        g_SystemCalls.Closedir(dir);  // never again: it frees the stream whatever it reports
        return;
    }
    if (out.ReadError != 0) return;
    // A directory that may be searched but not read still shows the names asked for.
    for (int i = 0; i < preferredCount; ++i) {
        HostPath path;
        if (!AppendBytes(path, directory) || (directory[0] != 0 && !AppendBytes(path, "/")) ||
            !AppendBytes(path, preferred[i]) || preferred[i].size() >= kEntryNameCapacity)
            continue;
        struct stat info;
        if (Retried(g_SystemCalls.Lstat)(path.Chars, &info) != 0) {
            if (errno == ENOENT || errno == ENOTDIR || errno == EACCES) continue;
            out.ReadError = errno;
            return;
        }
        char entry[kEntryNameCapacity];
        std::memcpy(entry, preferred[i].data(), preferred[i].size());
        entry[preferred[i].size()] = 0;
        KeepSpelling(out, entry, preferred, preferredCount);
    }
}

void NoteNameAdded(const char* path) { ChangeListings(path, MarkAdded); }

void NoteNameRemoved(const char* path) { ChangeListings(path, MarkRemoved); }

void UseDirectoryCache(DirectoryCache* cache) {
    g_Cache = cache;
    if (cache == nullptr) return;
    cache->ListedCount = 0;
    cache->Names.clear();
    cache->NameBytes.clear();
    cache->Slots.clear();
    cache->ResolvedCount = 0;
    cache->Reads = 0;
    cache->Wanted = nullptr;
    cache->WantedCount = 0;
    cache->WantedLengths = 0;
}

void WantNames(const std::string_view* patterns, int count) {
    if (g_Cache == nullptr) return;
    g_Cache->Wanted = patterns;
    g_Cache->WantedCount = count;
    g_Cache->WantedLengths = 0;
    for (int i = 0; i < count; ++i)
        if (patterns[i].size() < 64) g_Cache->WantedLengths |= std::uint64_t{1} << patterns[i].size();
}

long DirectoryReads() { return g_Cache != nullptr ? g_Cache->Reads : 0; }

namespace {

enum class Lookup { Found, Missing, Stopped, TooLong };

// Appends to `out`, which holds a directory and its separator (or nothing:
// the current one), the spelling of `component` there: the exact name if it
// exists, otherwise the first other spelling in byte order. Missing: neither
// exists, and Stopped: the directory cannot be searched; the component is
// then appended as given. TooLong: the path does not fit.
Lookup AppendSpelling(HostPath& out, std::string_view component, PathLook& look) {
    look.Examined = false;
    if (component == "." || component == "..") return AppendBytes(out, component) ? Lookup::Found : Lookup::TooLong;
    const std::size_t before = out.Length;
    const char* spelling = nullptr;
    const ListedDirectory* listed = FindListedByPath(out.View());
    // A directory listed before answers, unless its listing may not hold the name.
    if (listed == nullptr || FindListedSpelling(*listed, component, spelling) == Listed::Unknown) {
        if (!AppendBytes(out, component)) return Lookup::TooLong;
        if (Retried(g_SystemCalls.Lstat)(out.Chars, &look.Status) == 0) {
            look.Examined = true;
            return Lookup::Found;
        }
        if (errno != ENOENT) return Lookup::Stopped;
        // Not there under its exact name: look for it in another letter case.
        out.Length = before;
        out.Chars[before] = 0;
        Spellings spellings;
        SpellingLookup lookup;
        lookup.FirstThroughCache = true;
        FindSpellings(out.Chars, component, lookup, spellings);
        if (spellings.Count > 0) return AppendBytes(out, spellings.Names[0]) ? Lookup::Found : Lookup::TooLong;
        if (spellings.ReadError != 0) {
            out.LookupError = spellings.ReadError;
            if (!AppendBytes(out, component)) return Lookup::TooLong;
            return Lookup::Stopped;
        }
    }
    if (!AppendBytes(out, spelling != nullptr ? std::string_view(spelling) : component)) return Lookup::TooLong;
    return spelling != nullptr ? Lookup::Found : Lookup::Missing;
}

// Resolves `dosPath` below `root`: the host directory it starts from with
// its "/" ("" for the current directory), which is taken as it is. `key` is
// the whole DOS path as the caller named it, its drive included: a directory
// below a root that does not depend on the current directory is resolved once
// and found by its DOS name by every later path in it.
void ResolveBelow(std::string_view root, std::string_view dosPath, std::string_view key, HostPath& out,
                  PathLook& look) {
    out.Length = 0;
    out.Chars[0] = 0;
    out.Valid = false;
    out.LookupError = 0;
    look.Examined = false;
    std::size_t nameAt = dosPath.size();
    while (nameAt > 0 && !IsSeparator(dosPath[nameAt - 1])) --nameAt;
    const std::string_view dosDirectory = key.substr(0, key.size() - (dosPath.size() - nameAt));
    bool remember = !root.empty() && root.front() == '/' && nameAt < dosPath.size() &&
                    dosPath.substr(0, nameAt).find_first_not_of("\\/") != std::string_view::npos;
    std::size_t at = 0;
    bool first = true;
    const ResolvedDirectory* resolved = remember ? FindResolved(dosDirectory) : nullptr;
    if (resolved != nullptr) {
        // A directory resolved before is taken as it was found then, which
        // the exact spelling had its turn in, and only the file's name is
        // looked for in it.
        if (!AppendBytes(out, std::string_view(resolved->HostPath, resolved->HostLength))) return;
        at = nameAt;
        first = false;
        remember = false;
    } else {
        // Usually every component exists under its exact name: then one
        // lookup of the whole path does, instead of one per component.
        if (JoinAsGiven(root, dosPath, out) && out.Length > 0 && Retried(g_SystemCalls.Lstat)(out.Chars, &look.Status) == 0) {
            out.Valid = true;
            // A name that ends in a separator was looked up through a link to a directory.
            look.Examined = out.Chars[out.Length - 1] != '/';
            return;
        }
        out.Length = 0;
        out.Chars[0] = 0;
        if (!AppendBytes(out, root)) return;
    }

    // Once one component is missing, nothing below it can exist: the rest is taken as given.
    bool searching = true;
    while (at < dosPath.size()) {
        while (at < dosPath.size() && IsSeparator(dosPath[at])) ++at;
        if (remember && at >= nameAt) {
            // Every component of the directory was found: later paths in it start here.
            RememberResolved(dosDirectory, out.View());
            remember = false;
        }
        std::size_t end = at;
        while (end < dosPath.size() && !IsSeparator(dosPath[end])) ++end;
        if (end == at) break;
        const std::string_view component = dosPath.substr(at, end - at);
        at = end;

        if (!first && !AppendBytes(out, "/")) return;
        first = false;
        if (component == "." || component == "..") remember = false;
        if (!searching) {
            look.Examined = false;
            if (!AppendBytes(out, component)) return;
            continue;
        }
        switch (AppendSpelling(out, component, look)) {
            case Lookup::Found:
                break;
            case Lookup::Missing:
            case Lookup::Stopped:
                searching = false;
                remember = false;
                break;
            case Lookup::TooLong:
                return;
        }
    }
    // A path that ended in a separator keeps it, so it still names a directory.
    if (!dosPath.empty() && IsSeparator(dosPath.back())) look.Examined = false;
    if (!dosPath.empty() && IsSeparator(dosPath.back()) && out.Length > 0 && out.Chars[out.Length - 1] != '/' &&
        !AppendBytes(out, "/"))
        return;
    out.Valid = true;
}

}  // namespace

bool IsDirectory(const HostPath& path) {
    struct stat info;
    return path.Valid && Retried(g_SystemCalls.Stat)(path.CStr(), &info) == 0 && S_ISDIR(info.st_mode);
}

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

// `dosPath` ("C:..." on a drive) without the ".." components that would
// climb above the drive's root, each with the separator after it, in
// `kept`; false, and `kept` untouched, when there is none.
bool DropClimbsAboveRoot(std::string_view dosPath, std::string& kept) {
    int depth = 0;
    bool dropped = false;
    for (std::size_t at = 2; at < dosPath.size();) {
        std::size_t end = at;
        while (end < dosPath.size() && !IsSeparator(dosPath[end])) ++end;
        const std::string_view component = dosPath.substr(at, end - at);
        if (end < dosPath.size()) ++end;
        const bool climbsAbove = component == ".." && depth == 0;
        if (climbsAbove && !dropped) {
            kept.assign(dosPath.substr(0, at));
            dropped = true;
        } else if (!climbsAbove && dropped) {
            kept.append(dosPath.substr(at, end - at));
        }
        if (!climbsAbove && component == "..") --depth;
        if (!climbsAbove && !component.empty() && component != "." && component != "..") ++depth;
        at = end;
    }
    return dropped;
}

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

void ResolveDosPath(std::string_view dosPath, HostPath& out, PathLook* look) {
    PathLook unused;
    PathLook& kept = look != nullptr ? *look : unused;
    kept.Examined = false;
    out.UnmappedDrive = 0;
    const char drive = DriveLetterOf(dosPath);
    if (drive == 0) {
        ResolveBelow(IsSeparatorAtStart(dosPath) ? "/" : "", dosPath, dosPath, out, kept);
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
        out.LookupError = 0;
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
    // As on DOS, ".." at the drive's root stays there: the path never leaves
    // the drive's directory, however far it climbs.
    std::string withoutClimbs;
    const std::string_view onDrive = DropClimbsAboveRoot(dosPath, withoutClimbs) ? withoutClimbs : dosPath;
    ResolveBelow(rootPath.View(), onDrive.substr(2), onDrive, out, kept);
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
