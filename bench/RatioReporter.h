#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// The console report, then each product case's time per frame and how many times faster it
// runs than the scalar reference loop of the same case in this run. The family
// "ScalarReference/<case>" is the reference for "SignalPath/<mode>/<case>" (the processor),
// "Bypassed/<mode>/<case>" (the processor bypassed) and "SSE2Path/<mode>/<case>" (the path's
// baseline build); all report their time per frame and per sample-channel as inverted rate
// counters.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    static constexpr const char* referenceFamily = "ScalarReference";
    static constexpr const char* comparedFamilies[] = { "SignalPath", "Bypassed", "SSE2Path" };

    // Plain text: the report usually goes to a log or a commit message.
    RatioReporter() : ConsoleReporter (OO_Tabular) {}

    void ReportRuns (const std::vector<Run>& reports) override;
    void Finalize() override;

private:
    struct Figure
    {
        std::string name, caseName;
        double nsPerFrame, nsPerSampleChannel;
    };

    std::map<std::string, double> referenceNsPerFrame;
    std::vector<Figure> compared;
};
