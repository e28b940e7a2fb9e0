// DOS paths on Linux: separators, letter case, EzyPath.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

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
    // Removed behind the run's back: a new run reads the directory again.
    std::remove((dir / "VELDORIN.CFA").c_str());
    ForgetDirectories();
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
    EXPECT_EQ(OpenRecordFile(*file, host), kPathNotFound);
}

TEST(EzyPath, EnsuresASeparatorInTheValuesOwnNotation) {
    struct Case { const char* value; const char* want; };
    const Case kCases[] = {
        {"C:", "C:\\"},           {"C:\\EZY", "C:\\EZY\\"}, {"C:\\EZY\\", "C:\\EZY\\"},
        {"/srv/ezy", "/srv/ezy/"}, {"/srv/ezy/", "/srv/ezy/"}, {"ezy", "ezy/"},
        {"bbs\\ezy", "bbs\\ezy\\"}, {"/srv/ezy\\", "/srv/ezy\\"},
    };
    for (const auto& c : kCases) EXPECT_EQ(MakeEzyPath(c.value).View(), c.want) << c.value;
}
