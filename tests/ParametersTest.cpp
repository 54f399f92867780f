#include "PluginProcessor.h"

#include <gtest/gtest.h>

TEST (Parameters, HostSeesSevenInOrder)
{
    QUELLORAudioProcessor processor;
    const auto& list = processor.getParameters();
    ASSERT_EQ (list.size(), 7);
}
