#pragma once

// Resource prefix of the game's views, atlases, sounds and tables.
inline constexpr const char* kGamePrefix = "Corvale/";
