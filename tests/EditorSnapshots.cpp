// Renders the editor window to PNG files, so anyone can look at it without a host:
//     QUELLOREditorSnapshots OUTPUT_FOLDER
#include "EditorDriver.h"

namespace
{
    bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
    }

    // One freshly opened window, after its opening animation, changed by `prepare` before it is drawn.
    template <typename Preparation>
    bool render (const juce::File& folder, const char* name, Preparation&& prepare,
                 const QUELLORAudioProcessorEditor::Artwork& artwork = QUELLORAudioProcessorEditor::Artwork::embedded())
    {
        QUELLORAudioProcessor processor;
        QUELLORAudioProcessorEditor editor (processor, artwork);
        EditorDriver driver (editor);
        driver.finishOpening();
        prepare (driver);

        const auto file = folder.getChildFile (name);
        const auto written = writePng (driver.snapshot(), file);
        std::cout << (written ? "wrote " : "FAILED ") << file.getFullPathName() << std::endl;
        return written;
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: QUELLOREditorSnapshots OUTPUT_FOLDER" << std::endl;
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    auto missingBackground = QUELLORAudioProcessorEditor::Artwork::embedded();
    missingBackground.background = {};

    const auto allWritten =
        render (folder, "default.png", [] (EditorDriver&) {})
        // Over the overlap of the knob and the threshold zones both bubbles show.
        & render (folder, "bubbles.png", [] (EditorDriver& d) { d.move (160.0f, 200.0f); d.tick(); })
        & render (folder, "highpass.png", [] (EditorDriver& d) { d.filterModeButton().onClick(); d.tick(); })
        & render (folder, "meter-5.5dB.png", [] (EditorDriver& d)
                  {
                      d.meter().setGainReduction (-5.5f);

                      for (int i = 0; i < 40; ++i)
                          d.meter().timerCallback();
                  })
        // The glow at the height of its opening flash, with a signal present.
        & render (folder, "glow.png", [] (EditorDriver& d)
                  {
                      d.glow().setPulsing (true);

                      for (int i = 0; i < 13; ++i)
                          d.glow().timerCallback();
                  })
        & render (folder, "missing-background.png", [] (EditorDriver&) {}, missingBackground);

    return allWritten ? 0 : 1;
}
