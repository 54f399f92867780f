#pragma once

#include <string>

// Names the cases of a table after their `name` field.
struct CaseName
{
    template <typename ParamInfo>
    std::string operator() (const ParamInfo& testCase) const
    {
        return testCase.param.name;
    }
};
