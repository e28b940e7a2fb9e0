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
// A directory is read at most once per run for such lookups, and a DOS
// directory resolved that way is taken as found for every later path in it:
// the run tells the resolution of each name it creates, renames or removes,
// and sees no change that others make meanwhile.
#pragma once

#include <cstddef>
#include <string_view>

#include "text.h"

constexpr std::size_t kHostPathCapacity = 4096;

struct HostPath {
    char Chars[kHostPathCapacity] = {};
    std::size_t Length = 0;
    bool Valid = false;  // false when the path does not fit; opening it fails with "path not found"

    const char* CStr() const { return Chars; }
    std::string_view View() const { return {Chars, Length}; }
};

// Maps a DOS path (absolute or relative to the current directory) to the host path to open or create.
// A component that exists under its exact name is taken as it is; otherwise
// its other spellings are looked for, the first in byte order winning.
void ResolveDosPath(std::string_view dosPath, HostPath& out);

// The entry of `directory` (empty: the current one) that is `name` in any
// ASCII letter case, the first in byte order when there are several; false
// when there is none. Callers look for the exact name first.
bool FindOtherSpelling(const char* directory, std::string_view name, char* found, std::size_t foundCapacity);

// Tell the resolution that the run has made, or removed, the name `path`
// (a host path), so that later lookups in its directory see the change.
void NoteNameAdded(const char* path);
void NoteNameRemoved(const char* path);

// Forgets every directory read and resolved so far: called where a run starts.
void ForgetDirectories();

// How many directories have been read for lookups since the last ForgetDirectories.
long DirectoryReads();

// The value of EZY with a separator ensured at its end: unchanged if it ends
// in "/" or "\", "\" appended when it is in DOS notation (holds a "\" or a
// drive colon), "/" appended otherwise.
Text<255> MakeEzyPath(std::string_view value);
