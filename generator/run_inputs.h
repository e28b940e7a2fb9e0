// The files a run reads, known by their identity (device and inode), and the
// lists it is to write: no output ever replaces one of the run's inputs,
// under the input's own name or another (a hard link), whatever the
// configuration names. A list found to be an input ends the run with
// run-time error 5 before any list is committed.
#pragma once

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
    // The record files read so far, by area number.
    FileIdentity Records[kHighestAreaWithPath];
    int RecordArea[kHighestAreaWithPath] = {};
    int RecordCount = 0;
    const Text<255>* EzyPath = nullptr;  // to name a record file again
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
// far; inputs opened later are checked against it.
void NoteListTarget(RunInputs& inputs, Console& screen, const HostPath& target);

// The target a header file will replace, which takes a link's place rather
// than following it: the run ends with run-time error 5 if it is an input.
// `look`, from the lookup of `target` just before, spares looking at it again.
void CheckHeaderTarget(const RunInputs& inputs, Console& screen, const HostPath& target,
                       const PathLook* look = nullptr);
