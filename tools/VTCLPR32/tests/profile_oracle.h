// The profile oracle of the caliper's tests: numpy's answers to questions
// of oracle/profile.py, asked in one run of it, one line of numbers per
// question ("none" reads as NaN); `why` says what went wrong otherwise.
#ifndef VTCLPR32_PROFILE_ORACLE_H
#define VTCLPR32_PROFILE_ORACLE_H

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace clprtest {

inline std::vector<std::vector<double>> AskProfileOracle(const std::vector<std::string>& questions, std::string& why)
{
    char name[] = "/tmp/clpr-sampling-XXXXXX";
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
    const std::string command
        = "/usr/bin/python3 '" VTCLPR32_ORACLE_DIR "/profile.py' '" + std::string(name) + "' 2>&1";
    std::vector<std::vector<double>> answers;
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
