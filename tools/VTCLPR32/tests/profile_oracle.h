// The profile oracle of the caliper's tests: numpy's answers to questions
// of oracle/profile.py, asked in one run of it, one line of numbers per
// question ("none" reads as NaN); `why` says what went wrong otherwise.
#ifndef VTCLPR32_PROFILE_ORACLE_H
#define VTCLPR32_PROFILE_ORACLE_H

#include "oracle_run.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace clprtest {

inline std::vector<std::vector<double>> AskProfileOracle(const std::vector<std::string>& questions, std::string& why)
{
    const std::string text = RunOracle("profile.py", questions, why);
    std::vector<std::vector<double>> answers;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<double> values;
        std::istringstream words(line);
        for (std::string w; words >> w;)
            values.push_back(w == "none" ? NAN : std::strtod(w.c_str(), nullptr));
        answers.push_back(values);
    }
    if (why.empty() && answers.size() != questions.size())
        why = "the oracle answered " + std::to_string(answers.size()) + " of " + std::to_string(questions.size());
    return answers;
}

} // namespace clprtest

#endif // VTCLPR32_PROFILE_ORACLE_H
