// Report: what a designer reads after a simulation — one CSV per series, PNG plots drawn by gnuplot, and one
// Markdown page (summary.md) that embeds the plots and tables: the models, the figures at a glance, their spread
// over the seeds, pacing, the grade timeline, the rarest kinds, the ranking events' scores, economy alerts and the
// kinds never found. With two catalogues (a comparison) every series carries both, on the same seeds, side by
// side, with the deltas and the master-data rows that changed. Files are written under the output folder; any
// thread.
#pragma once

#include "Catalogue.h"
#include "Simulation.h"

#include <string>
#include <vector>

namespace simulate {

struct RunSet {
    std::string catalogue;        // the catalogue's folder name, as the columns call it
    std::vector<Result> results;  // one per model, in model order, on the first seed
    // Per model (in model order), every seed's result, the first seed's included; empty with one seed.
    std::vector<std::vector<Result>> seeds;
    Catalogue::Tables tables;  // the master rows, for the list of changes of a comparison
};

// Writes the CSVs, plots and summary.md into `outDir` (created). False, with `error`, when a file cannot be
// written; a machine without gnuplot gets the CSVs and the summary without pictures (said in the summary).
bool writeReport(const std::vector<RunSet>& sets, const Options& options, const std::string& outDir,
                 std::string& error);

// The value at `percentile` (0 to 100) of `values`, by linear interpolation between the sorted values.
double percentileOf(std::vector<double> values, double percentile);

}  // namespace simulate
