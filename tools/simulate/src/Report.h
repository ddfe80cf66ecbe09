// Report: what a designer reads after a simulation — one CSV per series, PNG plots drawn by gnuplot, and one
// Markdown page (summary.md) that embeds the plots and tables. With two catalogues (a comparison) every series
// carries both, on the same seeds, side by side. Files are written under the output folder; any thread.
#pragma once

#include "Simulation.h"

#include <string>
#include <vector>

namespace simulate {

struct RunSet {
    std::string catalogue;        // the catalogue's folder name, as the columns call it
    std::vector<Result> results;  // one per model, in model order
};

// Writes the CSVs, plots and summary.md into `outDir` (created). False, with `error`, when a file cannot be
// written; a machine without gnuplot gets the CSVs and the summary without pictures (said in the summary).
bool writeReport(const std::vector<RunSet>& sets, const Options& options, const std::string& outDir,
                 std::string& error);

}  // namespace simulate
