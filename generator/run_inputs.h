// The files a run reads, known by their identity (device and inode), and the
// lists it is to write: no output ever replaces one of the run's inputs, nor
// the record file of any area 1 to 400, one the run does not process
// included, under the file's own name or another (a hard link, a symbolic
// link), whatever the configuration names. An output found to be one ends
// the run with run-time error 5 before any list is committed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console.h"
#include "dos_file.h"
#include "dos_path.h"
#include "file_base.h"
#include "text.h"

struct RunInputs {
    // FILES.EZY, the configuration and the banner, as the run opened them;
    // their names are those their files keep for the messages.
    static constexpr int kMostFixed = 3;
    FileIdentity Fixed[kMostFixed];
    const char* FixedName[kMostFixed] = {};
    int FixedCount = 0;
    // The record file of each area 1 to 400 that has one, by area number - 1:
    // every one is the BBS's data, whether or not the run processes its area.
    // They are looked at once, when the first output target that exists is
    // checked; a processed area's is the file the run opened.
    FileIdentity Records[kHighestAreaWithPath];
    bool HasRecord[kHighestAreaWithPath] = {};
    // The areas of the record files by their identity, hashed (0: a free
    // slot), so that a target is checked against all 400 at once: room for
    // every area twice (looked at, then opened) with most slots free.
    static constexpr std::size_t kRecordSlots = 2048;
    static_assert(kRecordSlots > 4 * kHighestAreaWithPath && (kRecordSlots & (kRecordSlots - 1)) == 0);
    std::int16_t RecordSlot[kRecordSlots] = {};
    bool RecordsLookedAt = false;
    const Text<255>* EzyPath = nullptr;  // the file base, to find and name the record files
    // The lists' targets that exist, by the name they resolve to.
    static constexpr int kMostLists = 3;
    FileIdentity List[kMostLists];
    char ListName[kMostLists][kHostPathCapacity] = {};
    int ListCount = 0;
};

// A file the run has opened to read (FILES.EZY, the configuration, the
// banner): the run ends with run-time error 5 if a list's target is that file.
void NoteInput(RunInputs& inputs, Console& screen, const DosFile& file);

// The record file of an area, open: likewise.
void NoteRecordFile(RunInputs& inputs, Console& screen, const DosFile& file, int areaNumber);

// The target a list will replace, through symbolic links as a list is
// written: the run ends with run-time error 5 if it is an input opened so
// far or a record file; inputs opened later are checked against it.
void NoteListTarget(RunInputs& inputs, Console& screen, const HostPath& target);

// The target a header file will replace, which takes a link's place rather
// than following it: the run ends with run-time error 5 if it is an input or
// a record file (a second name of one). `look`, from the lookup of `target`
// just before, spares looking at it again.
void CheckHeaderTarget(RunInputs& inputs, Console& screen, const HostPath& target, const PathLook* look = nullptr);
