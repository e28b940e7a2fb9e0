// DOS paths on Linux: separators, letter case, EzyPath.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <utility>

#include "dos_file.h"
#include "dos_path.h"
#include "test_support.h"

namespace {

std::string Resolve(const std::string& dosPath) {
    HostPath host;
    ResolveDosPath(dosPath, host);
    EXPECT_TRUE(host.Valid);
    return std::string(host.View());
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
    TempDir dir;
    WriteWholeFile(dir / "VELDORIN.CFA", "upper");
    WriteWholeFile(dir / "Veldorin.Cfa", "mixed");
    WriteWholeFile(dir / "veldorin.cfA", "lower");
    EXPECT_EQ(Resolve(dir.Path() + "/Veldorin.Cfa"), dir / "Veldorin.Cfa");
    EXPECT_EQ(Resolve(dir.Path() + "/VELDORIN.CFA"), dir / "VELDORIN.CFA");
    // No exact name: of the other spellings the first in byte order, however the directory lists them.
    EXPECT_EQ(Resolve(dir.Path() + "/veldorin.cfa"), dir / "VELDORIN.CFA");
    std::remove((dir / "VELDORIN.CFA").c_str());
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
