// The version of both programs: shown in the generator's banner, ending
// every output's credit line, and answered to --version.
#pragma once

#include <string_view>

constexpr std::string_view kVersionText = "1.20";
