#pragma once

#include <cstdint>

// Interface language, stored as 0/1 in the settings file.
enum class Language : std::uint8_t { English = 0, Polish = 1 };
