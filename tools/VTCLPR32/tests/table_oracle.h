// The table oracle of the caliper's tests: Python's printf texts and
// numpy's statistics for questions of oracle/tables.py, asked in one run
// of it, one line of texts per question; `why` says what went wrong
// otherwise.
#ifndef VTCLPR32_TABLE_ORACLE_H
#define VTCLPR32_TABLE_ORACLE_H

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace clprtest {

inline std::vector<std::vector<std::string>> AskTableOracle(const std::vector<std::string>& questions, std::string& why)
{
    char name[] = "/tmp/clpr-tables-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) {
        why = "no scratch file";
        return {};
    }
    close(fd);
    {
        std::ofstream out(name);
        for (const std::string& q : questions)
            out << q << '\n';
    }
    const std::string command = "/usr/bin/python3 '" VTCLPR32_ORACLE_DIR "/tables.py' '" + std::string(name) + "' 2>&1";
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t got = 0;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, got);
        if (pclose(pipe) != 0)
            why = "the oracle failed: " + text;
    } else {
        why = "python3 cannot be started";
    }
    unlink(name);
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
