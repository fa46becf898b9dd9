// The table oracle of the caliper's tests: Python's printf texts and
// numpy's statistics for questions of oracle/tables.py, asked in one run
// of it, one line of texts per question; `why` says what went wrong
// otherwise.
#ifndef VTCLPR32_TABLE_ORACLE_H
#define VTCLPR32_TABLE_ORACLE_H

#include "oracle_run.h"

#include <sstream>
#include <string>
#include <vector>

namespace clprtest {

inline std::vector<std::vector<std::string>> AskTableOracle(const std::vector<std::string>& questions, std::string& why)
{
    const std::string text = RunOracle("tables.py", questions, why);
    std::vector<std::vector<std::string>> answers;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> texts;
        size_t start = 0;
        for (size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1)
            texts.push_back(line.substr(start, bar - start));
        texts.push_back(line.substr(start));
        answers.push_back(texts);
    }
    if (why.empty() && answers.size() != questions.size())
        why = "the oracle answered " + std::to_string(answers.size()) + " of " + std::to_string(questions.size());
    return answers;
}

} // namespace clprtest

#endif // VTCLPR32_TABLE_ORACLE_H
