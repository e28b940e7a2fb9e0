// Replaced by the top list and area header units.
#include "generator_state.h"

void RankFile(GeneratorState&, const FileRecord&) {}
void WriteTopList(GeneratorState&) {}
void ClearAreaBest(GeneratorState&) {}
void TrackAreaBest(GeneratorState&, const FileRecord&) {}
void WriteAreaHeader(GeneratorState&, const AreaRecord&, int, std::int64_t, std::int64_t) {}
