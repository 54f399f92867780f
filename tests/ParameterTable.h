#pragma once

#include <array>
#include <ostream>
#include <string>

// What a host is to see of each of the seven parameters, in host order: the in-process and the
// hosted tests read the same rows.
struct ParameterRow
{
    int index;
    const char* id;
    const char* name;
    float defaultRaw;
    float defaultNormalised;
    const char* textAtStart;
    const char* textAtEnd;
    const char* textAtDefault;
    const char* textAtMiddle;  // normalised 0.5
    const char* textAtQuarter; // normalised 0.25
};

inline constexpr std::array<ParameterRow, 7> parameterRows {{
    { 0, "threshold", "Threshold", -38.0f, 0.6f, "-80.0 dB", "-10.0 dB", "-38.0 dB", "-45.0 dB", "-62.5 dB" },
    { 1, "frequency", "Frequency", 12000.0f, 0.8488f, "1000 Hz", "20000 Hz", "12000 Hz", "2890 Hz", "1190 Hz" },
    { 2, "attack", "Attack", 1.0f, 0.2434f, "0.1 ms", "100.0 ms", "1.0 ms", "10.0 ms", "1.1 ms" },
    { 3, "release", "Release", 50.0f, 0.4048f, "1 ms", "1000 ms", "50 ms", "100 ms", "11 ms" },
    { 4, "ratio", "Ratio", 8.0f, 1.0f / 7.0f, "1.0:1", "50.0:1", "8.0:1", "25.5:1", nullptr },
    { 5, "bypass", "Bypass", 0.0f, 0.0f, "Off", "On", "Off", nullptr, nullptr },
    { 6, "filterMode", "Filter Mode", 0.0f, 0.0f, "Bandpass", "Highpass", "Bandpass", nullptr, nullptr },
}};

inline void PrintTo (const ParameterRow& row, std::ostream* os) { *os << row.id; }

// Names a table's cases after the parameter's ID (the names hold spaces).
struct ParameterIdName
{
    template <typename ParamInfo>
    std::string operator() (const ParamInfo& testCase) const
    {
        return testCase.param.id;
    }
};
