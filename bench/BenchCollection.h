#pragma once

#include <string>

namespace benchmark {
class State;
}

class TTovTreeNodes;

// The large collection the load benchmarks read: 10,000 categories under 100 top-level ones,
// 100 links each (one million links).
void FillBenchCollection(TTovTreeNodes& nodes);
// That collection, filled on first use and kept for the whole benchmark program.
TTovTreeNodes& SharedBenchCollection();
// The collection written once to a file in the temporary folder.
const std::string& BenchCollectionFile();
// The large collection with the last link of each category a spelling of its first
// ("HTTP://WWW.Example.com:80/...?utm_source=bench"): 10,000 groups of the same link.
void FillDuplicatesBenchCollection(TTovTreeNodes& nodes);
// That collection written once to a file in the temporary folder.
const std::string& DuplicatesCollectionFile();
// One category holding a million links, written once to a file in the temporary folder.
const std::string& OneCategoryCollectionFile();

// Times loading that file into a node collection of its own, without any view; freeing the
// collection between iterations is not timed.
void TimeModelLoad(benchmark::State& state);
