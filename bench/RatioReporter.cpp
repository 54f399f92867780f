/*
 * Gathers per-frame times while the benchmarks run and turns them into a speed-up table at the
 * end. ReportRuns forwards each batch to the normal console output, then files its runs either as
 * reference times keyed by case or as figures to compare. Finalize joins the two by case name. The
 * ratios have to wait until then, because a reference may be reported after the cases that need
 * it.
 */
#include "RatioReporter.h"

#include <algorithm>
#include <cstdio>

namespace
{
    constexpr const char* frameCounter = "frame";
    constexpr const char* sampleCounter = "sample_channel";

    // The library has already applied the rate and invert flags, so the value is in seconds per
    // item: 2.0e-9 becomes 2.0 ns. A missing counter gives 0.
    double nanosecondsOf (const benchmark::BenchmarkReporter::Run& run, const char* counterName)
    {
        const auto counter = run.counters.find (counterName);
        return counter == run.counters.end() ? 0.0 : counter->second.value * 1.0e9;
    }

    // "Family/rest" -> "rest", or an empty text when the name has another family.
    std::string caseAfter (const std::string& name, const std::string& family)
    {
        // The slash is part of the prefix, so a family whose name merely starts with the same
        // letters doesn't match.
        const auto prefix = family + "/";
        return name.compare (0, prefix.size(), prefix) == 0 ? name.substr (prefix.size()) : std::string();
    }
}

void RatioReporter::ReportRuns (const std::vector<Run>& reports)
{
    ConsoleReporter::ReportRuns (reports);

    // With repetitions, the median stands for the case; otherwise the single run does.
    const auto repeated = std::any_of (reports.begin(), reports.end(), [] (const Run& run) { return run.run_type == Run::RT_Aggregate; });

    for (const auto& run : reports)
    {
        if (repeated && ! (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median"))
            continue;

        // Benchmarks without the frame counter, such as the overlay's, stay out of the table.
        if (run.counters.find (frameCounter) == run.counters.end())
            continue;

        const auto nsPerFrame = nanosecondsOf (run, frameCounter);
        const auto name = run.run_name.str();

        if (const auto referenceCase = caseAfter (name, referenceFamily); ! referenceCase.empty())
        {
            referenceNsPerFrame[referenceCase] = nsPerFrame;
            continue;
        }

        // Cutting after the first slash drops the mode: "Highpass/Steady/AboveThreshold" becomes
        // "Steady/AboveThreshold". Without a slash, npos + 1 wraps to 0 and the whole rest is
        // kept.
        for (const auto* family : comparedFamilies)
            if (const auto rest = caseAfter (name, family); ! rest.empty())
                compared.push_back ({ name, rest.substr (rest.find ('/') + 1), nsPerFrame, nanosecondsOf (run, sampleCounter) });
    }
}

void RatioReporter::Finalize()
{
    ConsoleReporter::Finalize();

    if (compared.empty())
        return;

    std::printf ("\n%-44s %10s %14s %20s\n", "case", "ns/frame", "ns/sample-ch", "speed-up vs scalar");

    for (const auto& figure : compared)
    {
        // Without the mode: "SignalPath/Highpass/Steady/Loud" compares with "ScalarReference/Steady/Loud".
        const auto reference = referenceNsPerFrame.find (figure.caseName);

        std::printf ("%-44s %10.2f %14.2f ", figure.name.c_str(), figure.nsPerFrame, figure.nsPerSampleChannel);

        // A reference of 12 ns against 3 ns prints 4.00x. The dash covers runs where a filter left
        // the reference out.
        if (reference != referenceNsPerFrame.end())
            std::printf ("%19.2fx\n", reference->second / figure.nsPerFrame);
        else
            std::printf ("%20s\n", "-");
    }
}
