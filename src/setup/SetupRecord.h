#pragma once

#include <string>
#include <vector>

// The desktop's files and folders that setup created, kept in the uninstall entry (binary value
// "SetupMade": the paths, each ended by a zero byte) so that the removal takes them away again
// and leaves everything that was there before.

// The places setup may create that do not exist yet.
std::vector<std::string> AbsentSetupPlaces();
// Adds to the record those of `absentBefore` that exist now.
void StoreSetupMade(const std::vector<std::string>& absentBefore);
// The recorded places; read before the removal deletes the uninstall entry.
std::vector<std::string> LoadSetupMade();
