// Text arguments of the requests this process sends: registered by the
// sending stub for the duration of its call, read by the serving tool
// through MacroArgText.
#pragma once

#include "vtsys/windows.h"

#include <vector>

class MacroTextArguments {
public:
    MacroTextArguments() = default;
    ~MacroTextArguments();
    MacroTextArguments(const MacroTextArguments&) = delete;
    MacroTextArguments& operator=(const MacroTextArguments&) = delete;
    // The token that stands for the text in the request's 32-bit slot.
    LONG add(char* text);

private:
    std::vector<LONG> m_tokens;
};
