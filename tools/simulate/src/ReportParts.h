// The report's parts shared by its two halves: the series of every run and the files drawn from them (the CSVs and
// their plots, ReportFiles.cpp), and the summary page that reads them (Report.cpp).
#pragma once

#include "Report.h"

#include <filesystem>
#include <string>
#include <vector>

namespace simulate::report {

// Every series of the report, one per model (and catalogue, in a comparison), in column order.
struct Series {
    std::vector<std::string> columns;
    std::vector<const Result*> results;
    std::vector<const std::vector<Result>*> seeds;  // every seed of each series; null with one seed
};

Series collect(const std::vector<RunSet>& sets);

// The CSVs of every series (and the list of changed rows of a comparison); false, with `error`, when one cannot be
// written.
bool writeSeries(const std::vector<RunSet>& sets, const Series& s, const std::filesystem::path& dir,
                 std::string& error);
// The plots of the CSVs; false when gnuplot is missing or one plot failed.
bool drawPlots(const std::filesystem::path& dir, const Series& s, int days);

bool writeFile(const std::filesystem::path& path, const std::string& text, std::string& error);
std::string kindName(int sproutId);
std::string fixed(double value, int decimals);
std::string clockText(double hour);
// The share of the result's pulls that were of the kind, percent.
double pullShare(const Result& r, int sproutId);

}  // namespace simulate::report
