#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// The console report, then each product case's time per frame and how many times faster it
// runs than the scalar reference loop of the same case in this run. The family
// "ScalarReference/<case>" is the baseline for "SignalPath/<mode>/<case>"; both report their
// time per frame and per sample-channel as inverted rate counters.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    static constexpr const char* baselineFamily = "ScalarReference";
    static constexpr const char* comparedFamily = "SignalPath";

    // Plain text: the report usually goes to a log or a commit message.
    RatioReporter() : ConsoleReporter (OO_Tabular) {}

    void ReportRuns (const std::vector<Run>& reports) override;
    void Finalize() override;

private:
    struct Figure
    {
        std::string name;
        double nsPerFrame, nsPerSampleChannel;
    };

    std::map<std::string, double> baselineNsPerFrame;
    std::vector<Figure> compared;
};
