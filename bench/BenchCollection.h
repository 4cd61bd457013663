#pragma once

#include <string>

class TTovTreeNodes;

// The large collection the load benchmarks read: 10,000 categories under 100 top-level ones,
// 100 links each (one million links).
void FillBenchCollection(TTovTreeNodes& nodes);
// The collection written once to a file in the temporary folder.
const std::string& BenchCollectionFile();
