#pragma once

// The program's settings key under HKEY_CURRENT_USER; whether it exists tells a first run from
// a normal one.
inline constexpr const char* SettingsKey = "Software\\Orbent\\Pelvor";
