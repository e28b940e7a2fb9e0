// The version and the maker's credit texts of the generator's screen and
// output files.
#pragma once

#include <string_view>

#include "version.h"

// Follows "Quorvik's Zavrendo Generator v1.20" on the screen's first row.
constexpr std::string_view kBannerCredit = " - Linux port by the Veldorin developers";

// The credit line of the list footers, the same in every list.
constexpr std::string_view kFooterCredit = "Ported to Linux by the Veldorin developers";

// Follows "This header was produced by: Veldorin v1.20 " on an area header's
// first line; short, so that the line stays within the BBS's 79 columns.
constexpr std::string_view kHeaderCredit = "by the Veldorin team";
