// DOS paths on a Linux file system.
//
// Paths come from the BBS's data and the configuration in DOS notation, and a
// file base copied from DOS may be stored in any letter case. A DOS path maps
// "\" to "/", and each component that does not exist under its exact name is
// matched against the directory's entries without regard to ASCII letter
// case. A file about to be created lands in the matched directory, and if a
// file of that name exists in another letter case it is the one replaced, so
// no second copy appears beside it.
//
// A path that starts with a drive letter and a colon ("C:\EZY", "d:LISTS")
// is taken inside the directory that VELDORIN_DRIVE_<LETTER> names; a
// drive-relative path starts at that directory's root, as every drive has
// only one directory here. A drive without such a variable names no file.
//
// A directory is read at most once per run for such lookups (of a large
// one, only names of the shapes the run asks for are kept), and a DOS
// directory resolved that way is taken as found for every later path in it:
// the run tells the resolution of each name it creates, renames or removes,
// and sees no change that others make meanwhile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "system.h"
#include "text.h"

struct HostPath {
    char Chars[kHostPathCapacity] = {};
    std::size_t Length = 0;
    bool Valid = false;  // false when the path does not fit; opening it fails with "path not found"
    // The drive letter (upper case) of a path whose drive has no directory;
    // the path is then not valid and Chars holds it as given.
    char UnmappedDrive = 0;
    // The system's error number when a directory on the way could not be
    // read for the lookup: the path may name a file in another letter case
    // that could not be seen, so opening or creating it fails (error 100).
    int LookupError = 0;

    const char* CStr() const { return Chars; }
    std::string_view View() const { return {Chars, Length}; }
};

// What lstat told of a resolved path when the resolution asked it (Examined);
// otherwise nothing is known. It is true only of the moment of the lookup,
// so it is handed only to an open made right after it, which then need not
// look at the name again.
struct PathLook {
    bool Examined = false;
    struct stat Status {};
};

// Maps a DOS path (absolute, relative to the current directory, or on a
// drive) to the host path to open or create.
// A component that exists under its exact name is taken as it is; otherwise
// its other spellings are looked for, the first in byte order winning.
// With `look`, what the lookup learnt of the whole path on the way is kept there.
void ResolveDosPath(std::string_view dosPath, HostPath& out, PathLook* look = nullptr);

// Whether the resolved `path` names a directory, through symbolic links;
// false when it names nothing or cannot be looked at.
bool IsDirectory(const HostPath& path);

// The environment variable that maps a drive: "VELDORIN_DRIVE_C" for C.
constexpr std::string_view kDriveVariableStem = "VELDORIN_DRIVE_";
constexpr std::size_t kDriveVariableLength = 16;
struct DriveVariable {
    char Name[kDriveVariableLength + 1] = {};
};
DriveVariable DriveVariableOf(char driveLetter);

// The upper-case drive letter of a path that starts with one and a colon; 0 otherwise.
char DriveLetterOf(std::string_view dosPath);

// The drive letter of `dosPath` when it has one whose variable is unset or
// empty; 0 when it has none or its drive is mapped.
char UnmappedDriveOf(std::string_view dosPath);

// Every spelling of one name in a directory, in the order a lookup takes them.
constexpr int kSpellingsKept = 5;
constexpr std::size_t kEntryNameCapacity = 256;
struct Spellings {
    char Names[kSpellingsKept][kEntryNameCapacity] = {};  // the first ones, in order
    int Count = 0;  // how many there are in all; only the first kSpellingsKept are named
    int ReadError = 0;  // the directory could not be read: the spellings are not known
};

// How FindSpellings looks.
struct SpellingLookup {
    // Spellings taken first, in this order, before the others in byte order.
    const std::string_view* Preferred = nullptr;
    int PreferredCount = 0;
    // Only the spelling a path's resolution would take (the first in byte
    // order, or the name itself where the run's directory cache holds it),
    // looked up through that cache: one read of the directory per run.
    bool FirstThroughCache = false;
};

// The entries of `directory` (empty: the current one) that are `name` in any
// ASCII letter case, in the order of `lookup`, so that the choice never
// depends on the order the directory lists them in. A directory that may be
// searched but not listed is no read error: only the preferred spellings are
// looked for there. Callers look for the exact name first.
void FindSpellings(const char* directory, std::string_view name, const SpellingLookup& lookup, Spellings& out);

// The most characters of EzyPath, its separator at the end included.
constexpr std::size_t kEzyPathCapacity = 255;

// Tell the resolution that the run has made, or removed, the name `path`
// (a host path), so that later lookups in its directory see the change.
void NoteNameAdded(const char* path);
void NoteNameRemoved(const char* path);

// The directories this run has read for lookups in another letter case, and
// the directories of DOS paths it has resolved that way, so that a file base
// copied from DOS in capitals costs one read of each directory per run, not
// one per area. The run keeps both right as it creates, renames and removes
// names itself (NoteNameAdded, NoteNameRemoved); changes made by others while
// it runs are not seen.
//
// A listing keeps the names of a directory in a hash table by their folded
// (upper-cased ASCII) form. Every name is kept while the cache holds fewer
// than kAnyNameCount names of kAnyNameBytes; past that, a directory's names
// are kept only when they are of a shape the run can ask for (WantNames), so
// that a directory of any size costs one read and bounded memory. A name of
// another shape asked for in a directory whose names were not all kept is
// looked for on the disk.
constexpr int kListedDirectoryCount = 32;
constexpr int kAnyNameCount = 1024;
constexpr std::size_t kAnyNameBytes = 16 * 1024;
constexpr int kResolvedDirectoryCount = 32;

struct ListedName {
    std::uint32_t Fold;  // a hash of the name upper-cased, tested before the name's bytes
    std::uint32_t Offset;  // of its bytes, NUL-ended, in NameBytes
    int Listing;  // the index of its directory in Listed
    bool Present;  // false once the run has removed or renamed it
};

struct ListedDirectory {
    char Path[kHostPathCapacity];  // as resolved, with its trailing "/"
    std::size_t PathLength;
    dev_t Device;
    ino_t Inode;
    bool InUse;
    bool Partial;  // only the wanted names past the cache's budget were kept
};

// A DOS directory (the part of a path up to its last separator, as given) and
// the host directory it resolved to, every component found.
struct ResolvedDirectory {
    char DosPath[kHostPathCapacity];
    std::size_t DosLength;
    char HostPath[kHostPathCapacity];  // without a trailing "/"
    std::size_t HostLength;
    bool InUse;
};

struct DirectoryCache {
    ListedDirectory Listed[kListedDirectoryCount];
    std::vector<ListedName> Names;
    std::vector<char> NameBytes;
    // Open addressing by directory and folded name: an index in Names, or -1.
    // A power of two in size, at most half full.
    std::vector<int> Slots;
    ResolvedDirectory Resolved[kResolvedDirectoryCount];
    const std::string_view* Wanted = nullptr;
    int WantedCount = 0;
    std::uint64_t WantedLengths = 0;  // bit n: a pattern has n characters
    int ListedCount = 0;  // slots used in Listed, in use or dropped
    int ResolvedCount = 0;
    long Reads = 0;
};

// Makes `cache`, owned by the run, the one the lookups use and keep
// coherent, emptied first: called where a run starts, and with nullptr where
// it ends. Without one, every lookup is made on the disk.
void UseDirectoryCache(DirectoryCache* cache);

// How many directories have been read for lookups into the cache in use.
long DirectoryReads();

// The shapes of the names the run asks for, in upper case, "#" standing for
// any one digit ("FILE###.BBS"), each of fewer than 64 characters. The
// table stays in use, so it is a static one. Set once the cache is in use,
// before the first lookup.
void WantNames(const std::string_view* patterns, int count);

// The value of EZY with a separator ensured at its end: unchanged if it ends
// in "/" or "\", "\" appended when it is in DOS notation (holds a "\" or a
// drive colon), "/" appended otherwise. False, with `path` empty, when that
// does not fit kEzyPathCapacity.
bool MakeEzyPath(std::string_view value, Text<kEzyPathCapacity>& path);
