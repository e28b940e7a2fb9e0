// The temporary files of a run's replacements: where they are named, how a
// run tells its own and a live run's from those a killed run left behind,
// and the removal of the latter.
//
// A temporary file is ".NAME.<run id>-<random>.tmp": the run's id and a part
// of its own, both random, so a name can be neither predicted nor taken in
// advance. Each run holds one lock for its life, the file
// "veldorin-<run id>.lock" in the system's temporary directory, locked
// (flock) while the run lives and removed when it ends. A temporary file of
// this pattern whose run's lock is gone or free belongs to no live run: it
// is stale. A temporary directory that takes no lock does not stop a run:
// it goes on without one, and a warning line says so.
#pragma once

#include <cstddef>
#include <string_view>

// Creates the temporary file for an output named `base` in `directory` (with
// its separator, or empty for the current one), exclusively and private
// (0600), its name in `name`. The run's lock is taken first. Returns the
// descriptor, or -errno.
int CreateTemporaryFile(std::string_view directory, std::string_view base, char* name, std::size_t capacity);

// Removes the stale temporary files in `directory` (with its separator, or
// empty): only regular files of this user, only names of the pattern above.
// A directory is swept once per run, each run's lock looked at once per
// sweep. Failing to look at one, to remove one, or to read the directory, is
// one warning line on standard error, never a failure.
void RemoveStaleTemporaryFiles(std::string_view directory);

// True when `name` (a file name without directory) is of the pattern of
// temporary files; `runId` receives its run's id.
bool IsTemporaryFileName(std::string_view name, std::string_view& runId);

// Ends the run's lock and forgets the directories swept: called where a run
// ends. The next run takes a lock of its own.
void ReleaseRunLock();

// The run's id, empty before the run's first temporary file.
std::string_view RunId();
