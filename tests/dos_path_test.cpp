// DOS paths on Linux: separators, letter case, EzyPath.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "dos_file.h"
#include "dos_path.h"
#include "test_support.h"

namespace {

// The directories of one run, in use while the object lives, as a run's own.
struct RunDirectories {
    std::unique_ptr<DirectoryCache> cache{new DirectoryCache};
    RunDirectories() { UseDirectoryCache(cache.get()); }
    ~RunDirectories() { UseDirectoryCache(nullptr); }
    RunDirectories(const RunDirectories&) = delete;
    RunDirectories& operator=(const RunDirectories&) = delete;
    // A new run: nothing read before is known.
    void StartAnotherRun() const { UseDirectoryCache(cache.get()); }
};

std::string Resolve(const std::string& dosPath) {
    HostPath host;
    ResolveDosPath(dosPath, host);
    EXPECT_TRUE(host.Valid);
    return std::string(host.View());
}

HostPath HostOf(const std::string& dosPath) {
    HostPath host;
    ResolveDosPath(dosPath, host);
    return host;
}

}  // namespace

TEST(DosPaths, BackslashesAndLetterCaseFindTheFileOnDisk) {
    TempDir dir;
    MakeDirectories(dir / "filebase/area1");
    WriteWholeFile(dir / "filebase/area1/file001.bbs", "");
    MakeDirectories(dir / "FILEBASE2/AREA1");
    WriteWholeFile(dir / "FILEBASE2/AREA1/FILE001.BBS", "");

    struct Case { std::string dosPath; std::string want; };
    const Case kCases[] = {
        {dir.Path() + "\\FileBase\\Area1\\File001.BBS", dir / "filebase/area1/file001.bbs"},
        {dir.Path() + "/FileBase/Area1/File001.BBS", dir / "filebase/area1/file001.bbs"},
        {dir.Path() + "\\FileBase2\\Area1\\File001.BBS", dir / "FILEBASE2/AREA1/FILE001.BBS"},
        {dir.Path() + "\\filebase\\area1\\file001.bbs", dir / "filebase/area1/file001.bbs"},
        // Not there in any case: taken as given, below the directories that were found.
        {dir.Path() + "\\FileBase\\Area1\\File002.BBS", dir / "filebase/area1/File002.BBS"},
        {dir.Path() + "\\FileBase\\Area9\\File901.BBS", dir / "filebase/Area9/File901.BBS"},
        {dir.Path() + "\\\\FileBase\\\\", dir / "filebase/"},
    };
    for (const auto& c : kCases) EXPECT_EQ(Resolve(c.dosPath), c.want) << c.dosPath;
}

TEST(DosPaths, ExactNameWinsOverAnotherCaseThenByteOrder) {
    RunDirectories directories;
    TempDir dir;
    WriteWholeFile(dir / "VELDORIN.CFA", "upper");
    WriteWholeFile(dir / "Veldorin.Cfa", "mixed");
    WriteWholeFile(dir / "veldorin.cfA", "lower");
    EXPECT_EQ(Resolve(dir.Path() + "/Veldorin.Cfa"), dir / "Veldorin.Cfa");
    EXPECT_EQ(Resolve(dir.Path() + "/VELDORIN.CFA"), dir / "VELDORIN.CFA");
    // No exact name: of the other spellings the first in byte order, however the directory lists them.
    EXPECT_EQ(Resolve(dir.Path() + "/veldorin.cfa"), dir / "VELDORIN.CFA");
    // Removed behind the run's back: a new run reads the directory again.
    std::remove((dir / "VELDORIN.CFA").c_str());
    directories.StartAnotherRun();
    EXPECT_EQ(Resolve(dir.Path() + "/veldorin.cfa"), dir / "Veldorin.Cfa");
}

TEST(DosPaths, CreatingReplacesTheFileInAnotherLetterCase) {
    TempDir dir;
    WriteWholeFile(dir / "allfiles.lst", "old");
    HostPath host;
    ResolveDosPath(dir.Path() + "\\ALLFILES.LST", host);
    auto file = std::make_unique<DosFile>();
    ASSERT_EQ(CreateReplacement(*file, host), kDosOk);
    ASSERT_EQ(WriteTextLine(*file, "new"), kDosOk);
    ASSERT_EQ(CloseFile(*file), kDosOk);
    EXPECT_EQ(ReadWholeFile(dir / "allfiles.lst"), "new\r\n");
    EXPECT_FALSE(FileExists(dir / "ALLFILES.LST"));
}

// A file base copied from DOS in capitals, as the run sees it: EzyPath in
// DOS notation, the tree below it in upper case.
struct UpperBase {
    RunDirectories directories;
    TempDir dir;
    std::string ezy = dir.Path() + "\\ezy\\";
    UpperBase() {
        MakeDirectories(dir / "ezy/FILEBASE/AREA1");
        MakeDirectories(dir / "ezy/FILEBASE/AREA2");
        WriteWholeFile(dir / "ezy/FILEBASE/AREA1/FILE001.BBS", "");
        WriteWholeFile(dir / "ezy/FILEBASE/AREA1/FILE002.BBS", "");
        WriteWholeFile(dir / "ezy/FILEBASE/AREA2/FILE101.BBS", "");
    }
};

TEST(DosPaths, EachDirectoryIsReadOncePerRun) {
    UpperBase base;
    EXPECT_EQ(Resolve(base.ezy + "FileBase\\Area1\\File001.BBS"), base.dir / "ezy/FILEBASE/AREA1/FILE001.BBS");
    EXPECT_EQ(DirectoryReads(), 3);  // ezy, FILEBASE and AREA1
    struct Case { std::string dosPath; std::string want; };
    const Case kSameDirectory[] = {
        {base.ezy + "FileBase\\Area1\\File002.BBS", base.dir / "ezy/FILEBASE/AREA1/FILE002.BBS"},
        {base.ezy + "FileBase\\Area1\\File002.ASC", base.dir / "ezy/FILEBASE/AREA1/File002.ASC"},
        // The directory in another spelling: found through the listings read.
        {base.ezy + "filebase\\AREA1\\file001.bbs", base.dir / "ezy/FILEBASE/AREA1/FILE001.BBS"},
        {base.ezy + "FileBase\\Area1\\", base.dir / "ezy/FILEBASE/AREA1/"},
    };
    for (const auto& c : kSameDirectory) EXPECT_EQ(Resolve(c.dosPath), c.want) << c.dosPath;
    EXPECT_EQ(DirectoryReads(), 3);
    // A second area directory is read once more, and only it.
    EXPECT_EQ(Resolve(base.ezy + "FileBase\\Area2\\File101.BBS"), base.dir / "ezy/FILEBASE/AREA2/FILE101.BBS");
    EXPECT_EQ(Resolve(base.ezy + "FileBase\\Area2\\File102.BBS"), base.dir / "ezy/FILEBASE/AREA2/File102.BBS");
    EXPECT_EQ(DirectoryReads(), 4);
}

TEST(DosPaths, NamesTheRunMakesAreFoundInADirectoryReadBefore) {
    UpperBase base;
    const std::string area = base.ezy + "FileBase\\Area1\\";
    const std::string areaDir = base.dir / "ezy/FILEBASE/AREA1";
    ASSERT_EQ(Resolve(area + "File001.BBS"), areaDir + "/FILE001.BBS");
    const long reads = DirectoryReads();

    // A header file made by the run in the directory read before it existed.
    auto file = std::make_unique<DosFile>();
    ASSERT_EQ(CreateReplacement(*file, HostOf(area + "File001.ASC")), kDosOk);
    ASSERT_EQ(WriteBytes(*file, "one"), kDosOk);
    ASSERT_EQ(CloseFile(*file), kDosOk);
    EXPECT_EQ(Resolve(area + "FILE001.asc"), areaDir + "/File001.ASC");
    // Replaced under another spelling, it is that file that is replaced.
    ASSERT_EQ(CreateReplacement(*file, HostOf(area + "file001.ASC")), kDosOk);
    ASSERT_EQ(WriteBytes(*file, "two"), kDosOk);
    ASSERT_EQ(CloseFile(*file), kDosOk);
    EXPECT_EQ(ListDirectory(areaDir), (std::vector<std::string>{"FILE001.BBS", "FILE002.BBS", "File001.ASC"}));
    EXPECT_EQ(ReadWholeFile(areaDir + "/File001.ASC"), "two");
    // The temporary names, renamed away or removed, are not found any more.
    ASSERT_EQ(CreateReplacement(*file, HostOf(area + "File002.ASC")), kDosOk);
    AbandonFile(*file);
    const std::string pid = std::to_string(getpid());
    for (const char* name : {".FILE001.ASC.", ".FILE002.ASC."}) {
        const std::string temporary = name + pid + "-0.TMP";
        EXPECT_EQ(Resolve(area + temporary), areaDir + "/" + temporary);
    }
    EXPECT_EQ(DirectoryReads(), reads);
}

TEST(DosPaths, ANameTheRunMakesTakesItsTurnInTheLookupOrder) {
    UpperBase base;
    ASSERT_EQ(Resolve(base.ezy + "FileBase\\Area1\\File001.BBS"), base.dir / "ezy/FILEBASE/AREA1/FILE001.BBS");
    // The exact spelling of a directory that was found in capitals, made by
    // the run (and told, as the file layer tells it), comes first from then
    // on; here it is a file, so nothing is found below it.
    WriteWholeFile(base.dir / "ezy/FileBase", "");
    NoteNameAdded((base.dir / "ezy/FileBase").c_str());
    EXPECT_EQ(Resolve(base.ezy + "FileBase\\Area1\\File001.BBS"), base.dir / "ezy/FileBase/Area1/File001.BBS");
    EXPECT_EQ(Resolve(base.ezy + "FILEBASE\\Area1\\File001.BBS"), base.dir / "ezy/FILEBASE/AREA1/FILE001.BBS");
    std::remove((base.dir / "ezy/FileBase").c_str());
    NoteNameRemoved((base.dir / "ezy/FileBase").c_str());
    EXPECT_EQ(Resolve(base.ezy + "FileBase\\Area1\\File001.BBS"), base.dir / "ezy/FILEBASE/AREA1/FILE001.BBS");
}

TEST(DosPaths, OverlongPathIsNotFound) {
    HostPath host;
    ResolveDosPath("/" + std::string(5000, 'a'), host);
    EXPECT_FALSE(host.Valid);
    auto file = std::make_unique<DosFile>();
    EXPECT_EQ(OpenRegularFile(*file, host), kPathNotFound);
}

// Sets the drive variables of a test and removes them again, so that no
// other test sees a drive it did not map.
class DriveMapping {
public:
    DriveMapping(std::initializer_list<std::pair<char, std::string>> drives) {
        for (char letter = 'A'; letter <= 'Z'; ++letter) unsetenv(DriveVariableOf(letter).Name);
        for (const auto& [letter, directory] : drives) setenv(DriveVariableOf(letter).Name, directory.c_str(), 1);
    }
    ~DriveMapping() {
        for (char letter = 'A'; letter <= 'Z'; ++letter) unsetenv(DriveVariableOf(letter).Name);
    }
};

TEST(DrivePaths, TakenInsideTheDrivesDirectoryInAnyLetterCase) {
    TempDir dir;
    MakeDirectories(dir / "drive_c/ezy/FileBase/AREA1");
    WriteWholeFile(dir / "drive_c/ezy/FILES.EZY", "");
    MakeDirectories(dir / "d");
    const DriveMapping drives{{'C', dir / "drive_c"}, {'D', dir / "d/"}, {'E', "/"}};

    struct Case { std::string dosPath; std::string want; };
    const Case kCases[] = {
        {"C:\\EZY\\FILES.EZY", dir / "drive_c/ezy/FILES.EZY"},
        {"c:\\ezy\\files.ezy", dir / "drive_c/ezy/FILES.EZY"},
        {"C:/EZY/FileBase/Area1/File001.BBS", dir / "drive_c/ezy/FileBase/AREA1/File001.BBS"},
        // Drive-relative: from the root of the drive's directory.
        {"C:EZY\\FILES.EZY", dir / "drive_c/ezy/FILES.EZY"},
        {"D:LISTS\\NEW.LST", dir / "d/LISTS/NEW.LST"},
        {"d:\\TOP.LST", dir / "d/TOP.LST"},
        {"C:", dir / "drive_c/"},
        {"C:\\", dir / "drive_c/"},
        {"C:\\EZY\\", dir / "drive_c/ezy/"},
        {"E:\\tmp", "/tmp"},
        // Not a drive: a colon elsewhere, or after a character that is no letter.
        {"1:\\X", "1:/X"},
        {"AB:X", "AB:X"},
    };
    for (const auto& c : kCases) {
        HostPath host;
        ResolveDosPath(c.dosPath, host);
        EXPECT_TRUE(host.Valid) << c.dosPath;
        EXPECT_EQ(host.UnmappedDrive, 0) << c.dosPath;
        EXPECT_EQ(std::string(host.View()), c.want) << c.dosPath;
    }
}

// As on DOS, ".." at a drive's root stays at the root: no path leaves the
// drive's directory; elsewhere ".." climbs as before.
TEST(DrivePaths, DotDotAtTheDrivesRootStaysThere) {
    TempDir dir;
    MakeDirectories(dir / "drive_c/ezy");
    WriteWholeFile(dir / "drive_c/ezy/FILES.EZY", "");
    MakeDirectories(dir / "etc");
    WriteWholeFile(dir / "etc/passwd", "outside the drive");
    const DriveMapping drives{{'C', dir / "drive_c"}};
    const InDirectory inside(dir / "drive_c/ezy");
    struct Case { std::string dosPath; std::string want; };
    const Case kCases[] = {
        {"C:\\..\\..\\etc\\passwd", dir / "drive_c/etc/passwd"},
        {"C:\\..", dir / "drive_c/"},
        {"C:..\\..\\ezy\\files.ezy", dir / "drive_c/ezy/FILES.EZY"},
        {"c:/../EZY/./../../ezy/FILES.EZY", dir / "drive_c/ezy/./../ezy/FILES.EZY"},
        // Below the root, ".." climbs one directory as it always did.
        {"C:\\EZY\\..\\..\\etc", dir / "drive_c/ezy/../etc"},
        // Without a drive nothing changes: the current directory's parent.
        {"..\\..\\etc\\passwd", "../../etc/passwd"},
    };
    for (const auto& c : kCases) {
        HostPath host;
        ResolveDosPath(c.dosPath, host);
        EXPECT_TRUE(host.Valid) << c.dosPath;
        EXPECT_EQ(std::string(host.View()), c.want) << c.dosPath;
    }
    HostPath host;
    ResolveDosPath("C:\\..\\..\\etc\\passwd", host);
    auto file = std::make_unique<DosFile>();
    EXPECT_EQ(OpenRegularFile(*file, host), kPathNotFound);
}

// A directory resolved once is remembered under its DOS name, drive and all:
// the same directory on two drives is two directories.
TEST(DrivePaths, TheSameDirectoryOnTwoDrivesIsResolvedOnEach) {
    TempDir dir;
    MakeDirectories(dir / "c/AREA1");
    MakeDirectories(dir / "d/AREA1");
    WriteWholeFile(dir / "c/AREA1/FILE001.BBS", "c");
    WriteWholeFile(dir / "d/AREA1/FILE001.BBS", "d");
    const DriveMapping drives{{'C', dir / "c"}, {'D', dir / "d"}};
    const RunDirectories directories;
    struct Case { std::string dosPath; std::string want; };
    const Case kCases[] = {
        {"C:\\Area1\\File001.BBS", dir / "c/AREA1/FILE001.BBS"},
        {"D:\\Area1\\File001.BBS", dir / "d/AREA1/FILE001.BBS"},
        {"C:\\Area1\\File001.BBS", dir / "c/AREA1/FILE001.BBS"},
        {"D:Area1\\file001.bbs", dir / "d/AREA1/FILE001.BBS"},
        {dir / "c" + "\\Area1\\File001.BBS", dir / "c/AREA1/FILE001.BBS"},
    };
    for (const auto& c : kCases) EXPECT_EQ(Resolve(c.dosPath), c.want) << c.dosPath;
    // Each drive's directory and its area directory, read once each; the
    // host path finds them in the listings already read.
    EXPECT_EQ(DirectoryReads(), 4);
}

TEST(DrivePaths, AnUnmappedDriveNamesNoFileAndTheReasonNamesItsVariable) {
    TempDir dir;
    const DriveMapping drives{{'C', dir.Path()}, {'F', ""}};
    const InDirectory inside(dir.Path());
    struct Case { const char* dosPath; char drive; };
    const Case kCases[] = {{"D:\\TOP.LST", 'D'}, {"d:top.lst", 'D'}, {"F:\\X", 'F'}, {"z:", 'Z'}};
    for (const auto& c : kCases) {
        EXPECT_EQ(UnmappedDriveOf(c.dosPath), c.drive) << c.dosPath;
        HostPath host;
        ResolveDosPath(c.dosPath, host);
        EXPECT_FALSE(host.Valid) << c.dosPath;
        EXPECT_EQ(host.UnmappedDrive, c.drive) << c.dosPath;
        EXPECT_EQ(std::string(host.View()), c.dosPath);  // as given, for the messages
    }
    EXPECT_EQ(UnmappedDriveOf("C:\\EZY"), 0);
    EXPECT_EQ(UnmappedDriveOf("/srv/ezy"), 0);

    HostPath host;
    ResolveDosPath("D:\\LISTS\\NEW.LST", host);
    auto file = std::make_unique<DosFile>();
    EXPECT_EQ(OpenRegularFile(*file, host), kPathNotFound);
    EXPECT_STREQ(FailureReason(*file), "no directory for drive D: (VELDORIN_DRIVE_D is not set)");
    EXPECT_EQ(CreateReplacement(*file, host), kPathNotFound);
    EXPECT_STREQ(FailureReason(*file), "no directory for drive D: (VELDORIN_DRIVE_D is not set)");
    // Nothing was made, neither on the drive nor as a relative path "D:/...".
    EXPECT_TRUE(ListDirectory(dir.Path()).empty());
    // The next open starts without that reason.
    ResolveDosPath("C:\\missing", host);
    EXPECT_EQ(OpenRegularFile(*file, host), kFileNotFound);
    EXPECT_STRNE(FailureReason(*file), "no directory for drive D: (VELDORIN_DRIVE_D is not set)");
}

TEST(EzyPath, EnsuresASeparatorInTheValuesOwnNotation) {
    struct Case { const char* value; const char* want; };
    const Case kCases[] = {
        {"C:", "C:\\"},           {"C:\\EZY", "C:\\EZY\\"}, {"C:\\EZY\\", "C:\\EZY\\"},
        {"/srv/ezy", "/srv/ezy/"}, {"/srv/ezy/", "/srv/ezy/"}, {"ezy", "ezy/"},
        {"bbs\\ezy", "bbs\\ezy\\"}, {"/srv/ezy\\", "/srv/ezy\\"},
    };
    for (const auto& c : kCases) {
        Text<kEzyPathCapacity> path;
        EXPECT_TRUE(MakeEzyPath(c.value, path)) << c.value;
        EXPECT_EQ(path.View(), c.want) << c.value;
    }
}

// A value that would not fit with its separator is refused, never cut: a
// prefix of it would name another directory.
TEST(EzyPath, TooLongForItsTextIsRefused) {
    struct Case { std::string value; bool fits; };
    const Case kCases[] = {
        {"/" + std::string(253, 'e'), true},         // 254, and the separator makes 255
        {"/" + std::string(254, 'e'), false},        // 255, with no room for the separator
        {"/" + std::string(253, 'e') + "/", true},   // 255, its separator its own
        {"/" + std::string(254, 'e') + "/", false},  // 256
        {std::string(300, 'e'), false},
    };
    for (const auto& c : kCases) {
        Text<kEzyPathCapacity> path;
        Assign(path, "before");
        EXPECT_EQ(MakeEzyPath(c.value, path), c.fits) << c.value.size();
        if (c.fits) {
            EXPECT_EQ(path.Length, kEzyPathCapacity) << c.value.size();
        } else {
            EXPECT_TRUE(path.Empty()) << c.value.size();
        }
    }
}
