// Questions to a Python oracle of tests/oracle, asked in one run: Ask
// gives each question its index, Run starts /usr/bin/python3 once with
// all of them, Answer(i) reads the i-th answer line as numbers.
#pragma once

#include "batch_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace measoracle {

class Oracle {
public:
    explicit Oracle(std::string script)
        : m_script(std::move(script))
    {
    }

    size_t Ask(const std::string& question)
    {
        m_questions.push_back(question);
        return m_questions.size() - 1;
    }

    // False (with the reason in `why`) when python3 or its libraries are
    // missing or the script failed.
    bool Run(std::string& why)
    {
        char folder[] = "/tmp/meas-oracle-XXXXXX";
        if (!mkdtemp(folder)) {
            why = "no scratch folder";
            return false;
        }
        const std::string file = std::string(folder) + "/questions.txt";
        {
            std::ofstream out(file);
            for (const std::string& q : m_questions)
                out << q << '\n';
        }
        int status = 0;
        const std::string text = batch_run::capture(
            "/usr/bin/python3 '" + std::string(VTMSUR32_ORACLE_DIR) + "/" + m_script + "' '" + file + "' 2>&1", status);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            m_answers.push_back(line);
        if (status != 0 || m_answers.size() != m_questions.size()) {
            why = "the oracle failed: " + text;
            return false;
        }
        return true;
    }

    const std::string& Text(size_t i) const { return m_answers[i]; }

    std::vector<double> Answer(size_t i) const
    {
        std::istringstream in(m_answers[i]);
        std::vector<double> v;
        for (std::string w; in >> w;)
            v.push_back(std::strtod(w.c_str(), nullptr));
        return v;
    }

private:
    std::string m_script;
    std::vector<std::string> m_questions;
    std::vector<std::string> m_answers;
};

} // namespace measoracle

#define RUN_MEAS_ORACLE(oracle)                                                                                        \
    do {                                                                                                               \
        std::string why;                                                                                               \
        ASSERT_TRUE((oracle).Run(why)) << why;                                                                         \
    } while (0)
