/*
 * Logs as text what a processor reports to its listeners, so that a test can read it afterwards.
 * It is subscribed from construction to destruction; each callback appends one line, and open
 * gestures are worked out from those lines on request.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <string>
#include <vector>

// What a host hears from the processor: value changes and gesture edges, by parameter ID.
class HostRecorder : private juce::AudioProcessorListener
{
public:
    explicit HostRecorder (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostRecorder() override { processor.removeListener (this); }

    // The parameters whose gestures began more often than they ended.
    std::vector<std::string> openGestures() const
    {
        std::map<std::string, int> depth;

        for (const auto& event : events)
        {
            // Searching back from position 0 makes rfind a prefix test. The ID starts after the
            // prefix's 6 characters, so "begin ratio" counts for "ratio".
            if (event.rfind ("begin ", 0) == 0)
                ++depth[event.substr (6)];
            else if (event.rfind ("end ", 0) == 0)
                --depth[event.substr (4)];
        }

        std::vector<std::string> open;

        // A stray end takes its count to -1 and isn't reported.
        for (const auto& [id, count] : depth)
            if (count > 0)
                open.push_back (id);

        return open;
    }

    std::vector<std::string> events;

private:
    std::string idOf (int index) const
    {
        auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]);
        return p->paramID.toStdString();
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { events.push_back ("change " + idOf (index)); }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.push_back ("begin " + idOf (index)); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.push_back ("end " + idOf (index)); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    // Held by reference: the processor must outlive the recorder, whose destructor still calls it.
    juce::AudioProcessor& processor;
};
