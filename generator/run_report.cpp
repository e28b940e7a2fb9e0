// The warning of a run that lists nothing.
#include "run_report.h"

#include "shown_text.h"

namespace {

// "1 area has" or "3 areas have": the count with the verb in its number.
std::string CountOfAreas(std::int64_t count, std::string_view singular, std::string_view plural) {
    return std::to_string(count) + (count == 1 ? " area " + std::string(singular) : " areas " + std::string(plural));
}

// A text of the configuration between double quotes, shown in UTF-8 as every outside text is.
std::string Quoted(std::string_view cp437) { return "\"" + ShownText(cp437, TextCoding::Cp437, TextCoding::Utf8) + "\""; }

void AddReason(std::string& line, const std::string& reason) {
    line += line.empty() ? "" : "; ";
    line += reason;
}

}  // namespace

std::string NothingListedWarning(const GeneratorState& state) {
    const SelectionTally& tally = state.Tally;
    if (state.HeadersOnly || state.Config.MinSecurity < 0) return {};
    if (tally.Listed > 0) {
        if (state.TotalFileCount > 0) return {};
        return "veldorin: no file listed: " +
               (tally.Listed == 1 ? std::string("the listed area holds")
                                  : "the " + std::to_string(tally.Listed) + " listed areas hold") +
               " no file";
    }
    // Each condition in the order the selection tests them, with how many
    // named areas it kept out.
    const ListConfig& config = state.Config;
    std::string reasons;
    if (tally.Named == 0) reasons = "FILES.EZY names no area";
    if (tally.OutsideRange > 0) {
        const bool admitsNone =
            state.AreaLow > state.AreaHigh || state.AreaHigh < 1 || state.AreaLow > kHighestAreaWithPath;
        AddReason(reasons, admitsNone ? "AreaNumbers " + Quoted(config.AreaNumbers.View()) + " admits none"
                                      : CountOfAreas(tally.OutsideRange, "is", "are") + " outside AreaNumbers " +
                                            Quoted(config.AreaNumbers.View()));
    }
    if (tally.AboveSecurity > 0)
        AddReason(reasons, CountOfAreas(tally.AboveSecurity, "has", "have") + " AreaSecurity above MinSecurity " +
                               std::to_string(config.MinSecurity));
    if (tally.OutsideGroups > 0)
        AddReason(reasons,
                  CountOfAreas(tally.OutsideGroups, "has", "have") + " an AreaGroup outside " +
                      (config.FileGroups.Empty() ? std::string("the groups A to Y and * of an empty FileGroups")
                                                 : "FileGroups " + Quoted(config.FileGroups.View())));
    if (tally.NotFlagged > 0)
        AddReason(reasons,
                  CountOfAreas(tally.NotFlagged, "is", "are") + " not marked for the lists (bit 4 of AreaFlags)");
    if (tally.WithoutPath > 0)
        AddReason(reasons,
                  CountOfAreas(tally.WithoutPath, "is", "are") + " numbered above 400, where no record file lies");
    return "veldorin: no area listed: " + reasons;
}
