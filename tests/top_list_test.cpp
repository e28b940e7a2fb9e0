// The top downloads ranking and the list file it gives, in-process.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "area_scan.h"
#include "expected_lines.h"
#include "fixtures.h"
#include "generator_state.h"
#include "program_end.h"
#include "test_support.h"

namespace {

// Drives the top downloads ranking from a scanned record to the finished list file and compares
// that file byte for byte with expected rows. Offered values are packed into record bytes, decoded
// and ranked into the table held by a run's generator state. Writing the list and committing it
// then produce the file in the run's temporary directory. Because a run changes the process's
// current directory, runs must follow one another, each destroyed before the next is built. Tests
// offer their files first, write once, and only then look at the file and the captured screen.
struct Offered {
    const char* name;
    const char* description;
    std::uint16_t downloads;
};

// Offers the file as the scan does: its record's bytes, decoded as read.
void OfferFile(TopList& top, const Offered& offered) {
    // The bytes stay in a named local because the decoder is handed a bare pointer into them; a
    // temporary would be gone before the next statement used it.
    std::string bytes = FileRecordBytes({offered.name, offered.description, 1234, 0, 0, "Somebody", offered.downloads});
    FileRecord file;
    DecodeFileRecord(reinterpret_cast<const std::uint8_t*>(bytes.data()), file);
    RankFile(top, file);
}

// The run state of a test in its own temporary directory, which is the
// current directory while the test runs, so the list names stay short.
struct TopListRun {
    // Member order matters here. Members are destroyed in reverse, so the directory goes last,
    // after the destructor's body has already moved the process back out of it.
    TempDir Dir;
    // Initialised before the constructor's body runs, so it holds the directory from before the
    // change.
    std::filesystem::path Previous = std::filesystem::current_path();
    std::unique_ptr<GeneratorState> State = std::make_unique<GeneratorState>();
    // Must be declared before Capture, which is built from it and is destroyed first.
    std::string Screen;
    ScreenCapture Capture{Screen};

    TopListRun(const std::string& topList, std::int16_t entries) {
        std::filesystem::current_path(Dir.Path());
        InitConsole(State->Screen, ConsoleMode::Plain);
        // The list name and the number of entries go into the configuration before the outputs are
        // enabled from that state.
        Assign(State->Config.TopList, topList);
        State->Config.TopEntries = entries;
        EnableRunOutputs(*State);
    }
    ~TopListRun() { std::filesystem::current_path(Previous); }

    void Offer(const std::vector<Offered>& files) {
        for (const auto& offered : files) OfferFile(State->Outputs.Top, offered);
    }

    // The exit code the list's writing ended the run with, or -1 when it returned.
    int Write() {
        // Both steps stand inside the try, so a run ended while writing the list or while
        // committing it gives its exit code in the same way.
        try {
            WriteTopList(State->Outputs.Top, State->Screen);
            CommitFinishedOutputs(State->Outputs.Commit, State->Screen);
        } catch (const ProgramEnd& end) {
            // Pending console text has to be flushed here, or the error message might not be in
            // Screen when the test compares it.
            FlushConsole(State->Screen);
            return end.Code;
        }
        return -1;
    }
};

}  // namespace

// Each case states the files in the order they are offered and the rows the list must then hold.
// In the shuffled case five places end as 9, 8, 8, 7, 6: M10 goes in behind M02 with the same 8,
// and M11 with 6 finds M04 already holding the last place with 6.
TEST(TopList, RankingAndRows) {
    struct Case {
        const char* what;
        std::int16_t entries;
        std::vector<Offered> offered;
        // For positive entries there are as many rows as entries, unused places included. A usual
        // row is 72 columns: four bars, 12 for the name, a space and 4 for the count, a space and
        // 50 for the description. A fifth digit takes one column from the description's padding,
        // so only a description of 50 characters makes the row longer.
        std::vector<std::string> rows;
    };
    const Case kCases[] = {
        {"ties go behind; a later 7 does not beat the last 7",
         3,
         {{"SEVEN.ZIP", "Seven downloads", 7},
          {"NINE1.ZIP", "First file with nine downloads", 9},
          {"NINE2.ZIP", "Second file with nine downloads", 9},
          {"THREE.ZIP", "Three downloads", 3},
          {"SEVEN2.ZIP", "Another seven", 7}},
         {"│NINE1.ZIP   │ 9   │ First file with nine downloads                    │",
          "│NINE2.ZIP   │ 9   │ Second file with nine downloads                   │",
          "│SEVEN.ZIP   │ 7   │ Seven downloads                                   │"}},
        {"no rows for 0 entries", 0, {{"NINE1.ZIP", "Nine", 9}}, {}},
        {"no rows for negative entries", -5, {{"NINE1.ZIP", "Nine", 9}}, {}},
        {"files with 0 downloads leave empty rows",
         4,
         {{"NONE.ZIP", "Never fetched", 0}, {"SMALL.ZIP", "Five", 5}, {"NONE2.ZIP", "Never either", 0}},
         {"│SMALL.ZIP   │ 5   │ Five                                              │", kEmptyTopRow, kEmptyTopRow, kEmptyTopRow}},
        {"every file at 0 downloads", 2, {{"NONE.ZIP", "Never fetched", 0}}, {kEmptyTopRow, kEmptyTopRow}},
        {"counts compare unsigned; five digits push the third bar",
         3,
         {{"SMALL.ZIP", "Five", 5}, {"MID.ZIP", "Forty thousand", 40000}, {"BIG.ZIP", "Downloaded very often", 65535}},
         {"│BIG.ZIP     │ 65535│ Downloaded very often                            │",
          "│MID.ZIP     │ 40000│ Forty thousand                                   │",
          "│SMALL.ZIP   │ 5   │ Five                                              │"}},
        {"a full description after five digits makes the row 73 long",
         1,
         {{"FULL.ZIP", "DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD", 65535}},
         {"│FULL.ZIP    │ 65535│ DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD│"}},
        {"the same name from two areas holds two entries",
         3,
         {{"DUP.ZIP", "From area one", 2}, {"DUP.ZIP", "From area two", 1}},
         {"│DUP.ZIP     │ 2   │ From area one                                     │",
          "│DUP.ZIP     │ 1   │ From area two                                     │", kEmptyTopRow}},
        // The order the counts come in changes what the ranking costs, never what it gives.
        {"ascending counts: each file is the new leader",
         4,
         {{"UP1.ZIP", "Up", 1}, {"UP2.ZIP", "Up", 2}, {"UP3.ZIP", "Up", 3}, {"UP4.ZIP", "Up", 4},
          {"UP5.ZIP", "Up", 5}, {"UP6.ZIP", "Up", 6}, {"UP7.ZIP", "Up", 7}, {"UP8.ZIP", "Up", 8}},
         {"│UP8.ZIP     │ 8   │ Up                                                │",
          "│UP7.ZIP     │ 7   │ Up                                                │",
          "│UP6.ZIP     │ 6   │ Up                                                │",
          "│UP5.ZIP     │ 5   │ Up                                                │"}},
        {"descending counts: the first files stay",
         4,
         {{"DOWN1.ZIP", "Down", 8}, {"DOWN2.ZIP", "Down", 7}, {"DOWN3.ZIP", "Down", 6}, {"DOWN4.ZIP", "Down", 5},
          {"DOWN5.ZIP", "Down", 4}, {"DOWN6.ZIP", "Down", 3}, {"DOWN7.ZIP", "Down", 2}, {"DOWN8.ZIP", "Down", 1}},
         {"│DOWN1.ZIP   │ 8   │ Down                                              │",
          "│DOWN2.ZIP   │ 7   │ Down                                              │",
          "│DOWN3.ZIP   │ 6   │ Down                                              │",
          "│DOWN4.ZIP   │ 5   │ Down                                              │"}},
        {"equal counts: the first files stay, in the order they came",
         4,
         {{"SAME1.ZIP", "Same", 5}, {"SAME2.ZIP", "Same", 5}, {"SAME3.ZIP", "Same", 5}, {"SAME4.ZIP", "Same", 5},
          {"SAME5.ZIP", "Same", 5}, {"SAME6.ZIP", "Same", 5}, {"SAME7.ZIP", "Same", 5}, {"SAME8.ZIP", "Same", 5}},
         {"│SAME1.ZIP   │ 5   │ Same                                              │",
          "│SAME2.ZIP   │ 5   │ Same                                              │",
          "│SAME3.ZIP   │ 5   │ Same                                              │",
          "│SAME4.ZIP   │ 5   │ Same                                              │"}},
        {"shuffled counts: ties in the order the files came",
         5,
         {{"M01.ZIP", "Mixed", 4}, {"M02.ZIP", "Mixed", 8}, {"M03.ZIP", "Mixed", 2}, {"M04.ZIP", "Mixed", 6},
          {"M05.ZIP", "Mixed", 9}, {"M06.ZIP", "Mixed", 1}, {"M07.ZIP", "Mixed", 7}, {"M08.ZIP", "Mixed", 5},
          {"M09.ZIP", "Mixed", 3}, {"M10.ZIP", "Mixed", 8}, {"M11.ZIP", "Mixed", 6}},
         {"│M05.ZIP     │ 9   │ Mixed                                             │",
          "│M02.ZIP     │ 8   │ Mixed                                             │",
          "│M10.ZIP     │ 8   │ Mixed                                             │",
          "│M07.ZIP     │ 7   │ Mixed                                             │",
          "│M04.ZIP     │ 6   │ Mixed                                             │"}},
    };
    for (const auto& c : kCases) {
        // A new run for each case starts with an empty ranking and an empty directory, so no case
        // can see the files of the one before.
        TopListRun run("TOP.LST", c.entries);
        run.Offer(c.offered);
        EXPECT_EQ(run.Write(), -1) << c.what;
        EXPECT_EQ(ReadWholeFile(run.Dir / "TOP.LST"), ExpectedTopList(c.rows)) << c.what;
        EXPECT_EQ(run.Screen, "") << c.what;
    }
}

TEST(TopList, EntriesAboveTheTableAreLimitedTo100) {
    // 101 is the first value over the limit and 32767 the largest the 16-bit setting can hold.
    for (std::int16_t entries : {101, 150, 32767}) {
        TopListRun run("TOP.LST", entries);
        // 120 files, the most downloaded last, so every one moves the whole ranking.
        std::vector<std::string> names;
        for (int i = 1; i <= 120; ++i) names.push_back(std::string(1, 'F').append(std::to_string(i)).append(".ZIP"));
        // The name is only borrowed through c_str(), so the vector must outlive the call. The cast
        // is needed because braces refuse to narrow an int to 16 bits.
        for (int i = 1; i <= 120; ++i)
            run.Offer({{names[i - 1].c_str(), "Ranked", static_cast<std::uint16_t>(i)}});
        std::vector<std::string> rows;
        // Counts 120 down to 21 make exactly 100 rows. Names are stored from index 0, so F120.ZIP
        // is names[119].
        for (int i = 120; i > 20; --i) {
            std::string name = names[i - 1], count = std::to_string(i), description = "Ranked";
            // Resizing pads with spaces and cuts nothing here: the longest name has 8 characters
            // and the longest count 3. The bars are added afterwards because each takes several
            // bytes in UTF-8, which would upset padding counted in bytes.
            name.resize(12, ' ');
            count.resize(4, ' ');
            description.resize(50, ' ');
            rows.push_back("│" + name + "│ " + count + "│ " + description + "│");
        }
        EXPECT_EQ(run.Write(), -1) << entries;
        EXPECT_EQ(ReadWholeFile(run.Dir / "TOP.LST"), ExpectedTopList(rows)) << entries;
        // What fell off the end sits in the overflow slot, and nothing lies beyond it.
        EXPECT_EQ(RankedCount(run.State->Outputs.Top.Table, 101), 20) << entries;
        // Before the last file, places 100 and 101 hold F20 and F19. F120 enters at the top and
        // moves each down one, leaving F21 at 100 and F20 at 101.
        EXPECT_EQ(RankedName(run.State->Outputs.Top.Table, 101), "F20.ZIP") << entries;
    }
}

TEST(TopList, ReplacesAFileOfTheSameNameInAnyLetterCase) {
    TopListRun run("ALLFILES.LST", 1);
    // The complete list, written earlier under the same name, and longer than the top list.
    WriteWholeFile(run.Dir / "allfiles.lst", std::string(5000, 'x'));
    run.Offer({{"SMALL.ZIP", "Five", 5}});
    EXPECT_EQ(run.Write(), -1);
    // The whole content is compared, so any of the 5000 old bytes left behind the shorter list
    // would fail the test.
    EXPECT_EQ(ReadWholeFile(run.Dir / "allfiles.lst"),
              ExpectedTopList({"│SMALL.ZIP   │ 5   │ Five                                              │"}));
    // The existing spelling of the name is kept; a second file beside it would show that the
    // lookup had missed the old one.
    EXPECT_FALSE(FileExists(run.Dir / "ALLFILES.LST"));
}

// Each failure has its own block, so its run is destroyed and the current directory restored
// before the next run starts.
TEST(TopList, CreateAndWriteFailuresEndTheRun) {
    {
        // The directory is never made, so creation fails with code 3. The message shows the DOS
        // separator turned into a slash.
        TopListRun run("NODIR\\TOP.LST", 1);
        EXPECT_EQ(run.Write(), 3);
        EXPECT_EQ(run.Screen, "Runtime error 003 at create NODIR/TOP.LST: No such file or directory.\n");
    }
    {
        TopListRun run("TOP.LST", 1);
        // A directory already holding the list's name makes creation fail with code 5 instead.
        MakeDirectories(run.Dir / "TOP.LST");
        EXPECT_EQ(run.Write(), 5);
        EXPECT_EQ(run.Screen, "Runtime error 005 at create TOP.LST: Is a directory.\n");
    }
    {
        // No files are offered, yet three empty rows are still written, enough to pass the 100
        // bytes after which writing fails.
        TopListRun run("TOP.LST", 3);
        SetWriteFaultAfter(100);
        const int code = run.Write();
        // The fault belongs to no run object, so it is switched off before any check, and the code
        // is kept in a variable until then. Left on, it could reach later writes in the same
        // process.
        SetWriteFaultAfter(-1);
        EXPECT_EQ(code, 101);
        EXPECT_EQ(run.Screen, "Runtime error 101 at write TOP.LST: No space left on device.\n");
        // Not there before, not there after: no part of the list, no temporary file.
        EXPECT_TRUE(std::filesystem::is_empty(run.Dir.Path()));
    }
}
