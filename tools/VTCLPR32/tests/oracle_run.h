// One run of a Python oracle of the caliper's tests: the questions written
// to a scratch file, one a line, and the script's output read back.
#ifndef VTCLPR32_ORACLE_RUN_H
#define VTCLPR32_ORACLE_RUN_H

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace clprtest {

// The output of oracle/`script` asked `questions`; `why` says what went
// wrong (no scratch file, no python3, the script failing).
inline std::string RunOracle(const char* script, const std::vector<std::string>& questions, std::string& why)
{
    char name[] = "/tmp/clpr-oracle-XXXXXX";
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
        = "/usr/bin/python3 '" VTCLPR32_ORACLE_DIR "/" + std::string(script) + "' '" + std::string(name) + "' 2>&1";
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
    return text;
}

} // namespace clprtest

#endif // VTCLPR32_ORACLE_RUN_H
