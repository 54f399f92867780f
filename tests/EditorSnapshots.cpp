// Draws the editor window in a few states and compares each picture with its reference, within 1 of
// 255 per channel:
//     QUELLOREditorSnapshots REFERENCE_FOLDER OUTPUT_FOLDER [--update]
// Every picture is written to OUTPUT_FOLDER; one that differs from its reference also leaves
// NAME-difference.png there, its differing pixels red over a dimmed copy of the reference. A deliberate
// change of the artwork or the drawing is taken over with --update, which writes the references anew
// (see the README's test section).
#include "EditorDriver.h"

#include <functional>
#include <vector>

namespace
{
    constexpr int tolerance = 1;   // of 255, per channel

    // JUCE picks its default sans-serif face from the fonts installed, so the bubbles and the buttons
    // are drawn with one that scripts/deps.sh always installs, whatever else a machine has.
    constexpr const char* pinnedSansSerif = "DejaVu Sans";

    using Preparation = std::function<void (EditorDriver&)>;

    struct Snapshot
    {
        const char* name;
        Preparation prepare;
        QUELLORAudioProcessorEditor::Artwork artwork = QUELLORAudioProcessorEditor::Artwork::embedded();
    };

    // One freshly opened window, after its opening animation, changed by `prepare` before it is drawn.
    juce::Image render (const Snapshot& snapshot)
    {
        QUELLORAudioProcessor processor;
        QUELLORAudioProcessorEditor editor (processor, snapshot.artwork);
        EditorDriver driver (editor);
        driver.finishOpening();
        snapshot.prepare (driver);
        return driver.snapshot();
    }

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
    }

    struct Comparison
    {
        int largestDifference = 0;
        int differingPixels = 0;
        juce::Image difference;
    };

    Comparison compare (const juce::Image& drawn, const juce::Image& reference)
    {
        Comparison result;
        result.difference = juce::Image (juce::Image::ARGB, drawn.getWidth(), drawn.getHeight(), true);

        for (int y = 0; y < drawn.getHeight(); ++y)
        {
            for (int x = 0; x < drawn.getWidth(); ++x)
            {
                const auto a = drawn.getPixelAt (x, y);
                const auto b = reference.getPixelAt (x, y);
                const auto difference = juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                                    std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()));

                result.largestDifference = juce::jmax (result.largestDifference, difference);

                if (difference > tolerance)
                    ++result.differingPixels;

                result.difference.setPixelAt (x, y, difference > tolerance ? juce::Colours::red
                                                                           : b.withMultipliedBrightness (0.3f).withAlpha ((juce::uint8) 255));
            }
        }

        return result;
    }

    // Writes the picture, compares it with its reference (or replaces the reference) and says how it went.
    bool check (const Snapshot& snapshot, const juce::File& referenceFolder, const juce::File& outputFolder, bool update)
    {
        const auto drawn = render (snapshot);
        const juce::String name (snapshot.name);
        const auto referenceFile = referenceFolder.getChildFile (name + ".png");
        const auto differenceFile = outputFolder.getChildFile (name + "-difference.png");
        differenceFile.deleteFile();

        if (! writePng (drawn, outputFolder.getChildFile (name + ".png")))
        {
            std::cout << "FAILED " << name << ": cannot write into " << outputFolder.getFullPathName() << std::endl;
            return false;
        }

        if (update)
        {
            const auto written = writePng (drawn, referenceFile);
            std::cout << (written ? "updated " : "FAILED to update ") << referenceFile.getFullPathName() << std::endl;
            return written;
        }

        const auto reference = juce::ImageFileFormat::loadFrom (referenceFile);

        if (! reference.isValid())
        {
            std::cout << "FAILED " << name << ": no reference " << referenceFile.getFullPathName() << std::endl;
            return false;
        }

        if (reference.getBounds() != drawn.getBounds())
        {
            std::cout << "FAILED " << name << ": drawn " << drawn.getWidth() << " x " << drawn.getHeight() << ", reference "
                      << reference.getWidth() << " x " << reference.getHeight() << std::endl;
            return false;
        }

        const auto comparison = compare (drawn, reference);

        if (comparison.differingPixels == 0)
        {
            std::cout << "same   " << name << " (largest difference " << comparison.largestDifference << ")" << std::endl;
            return true;
        }

        writePng (comparison.difference, differenceFile);
        std::cout << "FAILED " << name << ": " << comparison.differingPixels << " pixels differ by more than " << tolerance
                  << " (up to " << comparison.largestDifference << "); see " << differenceFile.getFullPathName() << std::endl;
        return false;
    }

    std::vector<Snapshot> snapshots()
    {
        auto missingBackground = QUELLORAudioProcessorEditor::Artwork::embedded();
        missingBackground.background = {};

        return {
            { "default", [] (EditorDriver&) {} },
            // Over the overlap of the knob and the threshold zones both bubbles show.
            { "bubbles", [] (EditorDriver& d) { d.move (160.0f, 200.0f); d.tick(); } },
            { "highpass", [] (EditorDriver& d) { d.filterModeButton().onClick(); d.tick(); } },
            { "meter-5.5dB", [] (EditorDriver& d)
              {
                  d.meter().setGainReduction (-5.5f);

                  for (int i = 0; i < 40; ++i)
                      d.meter().timerCallback();
              } },
            // The glow at the height of its opening flash, with a signal present and the pointer over the
            // knob. The window's ticks left the highlight wherever the real mouse is; a move from a corner
            // is always stored, so it ends exactly on the knob.
            { "glow", [] (EditorDriver& d)
              {
                  d.glow().setPointerPosition (0.0f, 0.0f);
                  d.glow().setPointerPosition (0.5f, 0.5f);
                  d.glow().setPulsing (true);

                  for (int i = 0; i < 13; ++i)
                      d.glow().timerCallback();
              } },
            { "missing-background", [] (EditorDriver&) {}, missingBackground },
        };
    }
}

int main (int argc, char** argv)
{
    const auto update = argc == 4 && juce::String (argv[3]) == "--update";

    if (argc != 3 && ! update)
    {
        std::cerr << "usage: QUELLOREditorSnapshots REFERENCE_FOLDER OUTPUT_FOLDER [--update]" << std::endl;
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    if (! juce::Font::findAllTypefaceNames().contains (pinnedSansSerif))
    {
        std::cerr << "FAILED: the font " << pinnedSansSerif << " is not installed (scripts/deps.sh installs it)" << std::endl;
        return 1;
    }

    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName (pinnedSansSerif);

    const auto here = juce::File::getCurrentWorkingDirectory();
    const auto referenceFolder = here.getChildFile (argv[1]);
    const auto outputFolder = here.getChildFile (argv[2]);
    outputFolder.createDirectory();

    auto allPassed = true;

    for (const auto& snapshot : snapshots())
        allPassed = check (snapshot, referenceFolder, outputFolder, update) && allPassed;

    return allPassed ? 0 : 1;
}
