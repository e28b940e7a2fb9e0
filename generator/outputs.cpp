// The table of the generator's outputs and the calls of their steps.
// Adding an output is adding its unit, its state to RunOutputs (and one to
// kOutputCount in outputs.h) and a row here.
#include "outputs.h"

#include <array>
#include <utility>

#include "program_end.h"

namespace {

using Step = void (*)(RunOutputs&, const Handover&);

// A step of an output: when it runs among the outputs that have it (lower
// first), since that decides which file a failure names; no function: the
// output has nothing to do at that step.
struct OutputStep {
    int Order = 0;
    Step Run = nullptr;
};

struct OutputRow {
    std::string_view Name;
    // Whether the run writes the output; gives it its settings.
    bool (*Enable)(RunOutputs&, const OutputSettings&) = nullptr;
    OutputStep Create = {};      // the run begins
    OutputStep BannerLine = {};  // each line of the banner
    OutputStep Head = {};        // after the banner
    // An area begins; true when the output takes the area's counted files.
    bool (*BeginArea)(RunOutputs&, const Handover&) = nullptr;
    OutputStep FileCounted = {};
    OutputStep EndArea = {};
    OutputStep EndRun = {};
    void (*Abandon)(RunOutputs&) = nullptr;
    // A list file the configuration names: its name (empty: none).
    const Text<50>* (*ListName)(const RunOutputs&) = nullptr;
};

// The order of each step: for a counted file the complete list, the
// new-files list (which shows the same line), the ranking, the area best;
// at an area's end the header before the complete list's totals; at the
// run's end the lists, then the top list.
constexpr OutputRow kOutputRows[kOutputCount] = {
    {
        .Name = "area headers",
        .Enable = [](RunOutputs& o, const OutputSettings& s) {
            o.Headers.EzyPath = s.EzyPath;
            o.Headers.CreditUploader = s.CreditUploader;
            return s.HeaderMode;
        },
        .BeginArea = [](RunOutputs& o, const Handover&) {
            ClearAreaBest(o.Headers);
            return true;
        },
        .FileCounted = {4, [](RunOutputs& o, const Handover& h) { TrackAreaBest(o.Headers, *h.File); }},
        .EndArea = {1, [](RunOutputs& o, const Handover& h) {
                        WriteAreaHeader(o.Headers, *h.Screen, *h.Inputs, *h.Area, h.AreaNumber, h.AreaFileCount,
                                        h.AreaByteCount);
                    }},
        .Abandon = [](RunOutputs& o) { AbandonOutput(o.Headers.File); },
    },
    {
        .Name = "complete list",
        // Without a configuration every name is empty: header files only.
        .Enable = [](RunOutputs& o, const OutputSettings& s) {
            o.Complete.Name = s.Config.OutputList;
            return !s.HeadersOnly;
        },
        .Create = {1, [](RunOutputs& o, const Handover& h) { CreateCompleteList(o.Complete, *h.Screen); }},
        .BannerLine = {1, [](RunOutputs& o, const Handover& h) { WriteOutputLine(o.Complete.List, h.BannerLine); }},
        .BeginArea = [](RunOutputs& o, const Handover& h) {
            if (h.AreaListed) WriteAreaHeading(o.Complete.List, h.AreaHeadingLine.View());
            return h.AreaListed;
        },
        .FileCounted = {1, [](RunOutputs& o, const Handover& h) { WriteFileLine(o.Complete.List, h.Line); }},
        .EndArea = {2, [](RunOutputs& o, const Handover& h) {
                        if (h.AreaListed) WriteAreaTotals(o.Complete, h.AreaFileCount, h.AreaByteCount);
                    }},
        .EndRun = {1, [](RunOutputs& o, const Handover& h) {
                       FinishCompleteList(o.Complete, h.TotalFileCount, h.TotalByteCount);
                       FinishOutput(o.Complete.List);
                   }},
        .Abandon = [](RunOutputs& o) { AbandonOutput(o.Complete.List); },
        .ListName = [](const RunOutputs& o) { return &o.Complete.Name; },
    },
    {
        .Name = "new-files list",
        .Enable = [](RunOutputs& o, const OutputSettings& s) {
            o.NewFiles.Name = s.Config.NewFilesList;
            o.NewFiles.Days = s.Config.NewFilesDays;
            return !s.HeadersOnly && !s.Config.NewFilesList.Empty();
        },
        .Create = {2, [](RunOutputs& o, const Handover& h) { CreateListOutput(o.NewFiles.List, *h.Screen, o.NewFiles.Name); }},
        .BannerLine = {2, [](RunOutputs& o, const Handover& h) { WriteOutputLine(o.NewFiles.List, h.BannerLine); }},
        .Head = {1, [](RunOutputs& o, const Handover& h) {
                     WriteNewFilesHead(o.NewFiles);
                     SetNewFilesToday(o.NewFiles, h.Today);
                 }},
        // A day count of 0 lists no file: nothing is offered.
        .BeginArea = [](RunOutputs& o, const Handover& h) { return h.AreaListed && o.NewFiles.Days != 0; },
        .FileCounted = {2, [](RunOutputs& o, const Handover& h) {
                            OfferNewFile(o.NewFiles, h.File->FileDate, h.Line, h.AreaHeadingLine.View());
                        }},
        .EndArea = {3, [](RunOutputs& o, const Handover&) { EndNewFilesArea(o.NewFiles); }},
        .EndRun = {2, [](RunOutputs& o, const Handover&) {
                       FinishNewFilesList(o.NewFiles);
                       FinishOutput(o.NewFiles.List);
                   }},
        .Abandon = [](RunOutputs& o) { AbandonOutput(o.NewFiles.List); },
        .ListName = [](const RunOutputs& o) { return &o.NewFiles.Name; },
    },
    {
        .Name = "top list",
        // Nothing limits TopEntries in the configuration: the ranking is held to its table.
        .Enable = [](RunOutputs& o, const OutputSettings& s) {
            o.Top.Name = s.Config.TopList;
            SetTopEntries(o.Top, s.Config.TopEntries);
            o.Top.SecurityCeiling = s.Config.MinSecurity;
            return !s.HeadersOnly && !s.Config.TopList.Empty();
        },
        // Nor does a ranking of no entries take any file, nor one of an area
        // above the security ceiling.
        .BeginArea = [](RunOutputs& o, const Handover& h) {
            return o.Top.Entries > 0 && !IsAboveSecurityCeiling(*h.Area, o.Top.SecurityCeiling);
        },
        .FileCounted = {3, [](RunOutputs& o, const Handover& h) { RankFile(o.Top, *h.File); }},
        .EndRun = {3, [](RunOutputs& o, const Handover& h) { WriteTopList(o.Top, *h.Screen); }},
        .Abandon = [](RunOutputs& o) { AbandonOutput(o.Top.List); },
        .ListName = [](const RunOutputs& o) { return &o.Top.Name; },
    },
};

// The rows that have the step, by its order; -1 fills the rest.
template <OutputStep OutputRow::*Member>
constexpr std::array<int, kOutputCount> StepOrder() {
    std::array<int, kOutputCount> order{};
    order.fill(-1);
    int count = 0;
    bool taken[kOutputCount] = {};
    for (int place = 0; place < kOutputCount; ++place) {
        int best = -1;
        for (int row = 0; row < kOutputCount; ++row) {
            const OutputStep& step = kOutputRows[row].*Member;
            if (taken[row] || step.Run == nullptr) continue;
            if (best < 0 || step.Order < (kOutputRows[best].*Member).Order) best = row;
        }
        if (best < 0) break;
        taken[best] = true;
        order[count++] = best;
    }
    return order;
}

template <OutputStep OutputRow::*Member, int Row>
void RunRowStep(RunOutputs& outputs, const Handover& handed, const bool* on) {
    if constexpr (Row >= 0) {
        constexpr Step run = (kOutputRows[Row].*Member).Run;
        if (on[Row]) run(outputs, handed);
    }
}

// The step of every output in `on`, in the step's order. The order and the
// functions are known when this is compiled, so each is a plain call: this
// runs for every record.
template <OutputStep OutputRow::*Member, std::size_t... Place>
void RunStepIn(RunOutputs& outputs, const Handover& handed, const bool* on, std::index_sequence<Place...>) {
    constexpr std::array<int, kOutputCount> order = StepOrder<Member>();
    (RunRowStep<Member, order[Place]>(outputs, handed, on), ...);
}

template <OutputStep OutputRow::*Member>
void RunStep(RunOutputs& outputs, const Handover& handed, const bool* on) {
    RunStepIn<Member>(outputs, handed, on, std::make_index_sequence<kOutputCount>());
}

}  // namespace

void EnableOutputs(RunOutputs& outputs, const OutputSettings& settings) {
    for (int row = 0; row < kOutputCount; ++row) outputs.On[row] = kOutputRows[row].Enable(outputs, settings);
}

bool IsOutputOn(const RunOutputs& outputs, std::string_view name) {
    for (int row = 0; row < kOutputCount; ++row)
        if (kOutputRows[row].Name == name) return outputs.On[row];
    return false;
}

void NoteListTargets(const RunOutputs& outputs, RunInputs& inputs, Console& screen) {
    for (int row = 0; row < kOutputCount; ++row) {
        if (!outputs.On[row] || kOutputRows[row].ListName == nullptr) continue;
        const Text<50>& name = *kOutputRows[row].ListName(outputs);
        if (name.Empty()) continue;
        HostPath target;
        ResolveDosPath(name.View(), target);
        NoteListTarget(inputs, screen, target);
    }
}

void BeginOutputs(RunOutputs& outputs, const Handover& handed, const Text<50>& bannerName) {
    RunStep<&OutputRow::Create>(outputs, handed, outputs.On);
    bool takesBanner = false;
    for (int row = 0; row < kOutputCount; ++row)
        takesBanner = takesBanner || (outputs.On[row] && kOutputRows[row].BannerLine.Run != nullptr);
    if (takesBanner && !bannerName.Empty() && bannerName.View() != "N") {
        HostPath path;
        ResolveDosPath(bannerName.View(), path);
        DosFile& banner = outputs.Banner;
        Console& screen = *handed.Screen;
        // Only read, so opened for reading only; a named pipe or a device is no banner.
        const int openError = OpenRegularFile(banner, path);
        if (openError != kDosOk) EndWithFileError(screen, openError, "open", banner);
        NoteInput(*handed.Inputs, screen, banner);
        // The end is tested after each line, so an empty banner file gives one empty line.
        constexpr std::size_t kBannerLineCapacity = 90;
        Text<kBannerLineCapacity> line;
        Handover lineHanded = handed;
        do {
            const int readError = ReadTextLine(banner, line);
            if (readError != kDosOk) EndWithFileError(screen, readError, "read", banner);
            lineHanded.BannerLine = line.View();
            RunStep<&OutputRow::BannerLine>(outputs, lineHanded, outputs.On);
        } while (!AtEndOfText(banner));
        // The banner was only read: a failed close loses nothing.
        CloseFile(banner);
    }
    RunStep<&OutputRow::Head>(outputs, handed, outputs.On);
}

void BeginAreaInOutputs(RunOutputs& outputs, const Handover& handed) {
    for (int row = 0; row < kOutputCount; ++row)
        outputs.TakesFiles[row] = outputs.On[row] && kOutputRows[row].BeginArea != nullptr &&
                                  kOutputRows[row].BeginArea(outputs, handed);
}

void CountFileInOutputs(RunOutputs& outputs, const Handover& handed) {
    RunStep<&OutputRow::FileCounted>(outputs, handed, outputs.TakesFiles);
}

void EndAreaInOutputs(RunOutputs& outputs, const Handover& handed) {
    RunStep<&OutputRow::EndArea>(outputs, handed, outputs.On);
}

void EndOutputs(RunOutputs& outputs, const Handover& handed) {
    RunStep<&OutputRow::EndRun>(outputs, handed, outputs.On);
    // Only now, with every output written: a run that fails before this
    // point leaves every output as it was.
    CommitFinishedOutputs(outputs.Commit, *handed.Screen);
}

void AbandonOutputs(RunOutputs& outputs) {
    for (const OutputRow& row : kOutputRows) row.Abandon(outputs);
    AbandonFinishedOutputs();
}
