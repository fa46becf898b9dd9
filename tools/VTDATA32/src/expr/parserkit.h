// The expression evaluator the collector uses, muParser, behind the few
// operations the collector needs of it: reset, variables defined by name
// and set by number, the ten statistics functions with a measurement name
// as text argument, parse, evaluate one value or many at once, and an
// error state (number, data and message) in the collector's numbers.
#ifndef VTDATA32_EXPR_PARSERKIT_H
#define VTDATA32_EXPR_PARSERKIT_H

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mu {
class Parser;
class ParserError;
}

namespace vtdata::expr {

// The thirteen statistics of a measurement, numbered as Stats numbers them.
inline constexpr int kStatisticsCount = 13;
inline constexpr double kMissing = 1.23e-12; // NO_DATA

// Where the statistics functions find a measurement's statistics: the
// thirteen values of the measurement named `name` (exactly), or null when
// no measurement has that name.
class StatisticsSource {
public:
    virtual ~StatisticsSource() = default;
    virtual const double* statistics(std::string_view name) = 0;
};

class ParserKit {
public:
    ParserKit();
    ~ParserKit();
    ParserKit(const ParserKit&) = delete;
    ParserKit& operator=(const ParserKit&) = delete;

    // A fresh evaluator: no variables, the built-in functions and
    // operators, MOD, and the error state cleared.
    void reset();
    // Defines the ten statistics functions on `source` (kept, not owned).
    void defineStatistics(StatisticsSource* source);
    // Defines a variable; its number, or -1 when the evaluator cannot take
    // the name (the reason in `why`).
    int defineVariable(const std::string& name, std::string* why = nullptr);
    // Defines a constant (false when the name is taken or refused).
    bool defineConstant(const std::string& name, double value);
    void setValue(int id, double value);
    double value(int id) const;
    int variableCount() const { return static_cast<int>(m_variables.size()); }

    // Parses `expression` (statistics arguments given bare are quoted
    // first): whether it parsed; the error state tells why not.
    bool parse(std::string_view expression);
    // The parsed expression's value with the variables as set; on an error
    // (a statistics function's, or a result that is not a finite number)
    // the error state is set and kMissing answered.
    double evaluate();
    // The numbers of the variables the parsed expression reads.
    std::vector<int> usedVariables() const;
    // A buffer of n values of variable `id` for evaluateBulk (the kit's
    // own, valid until the next bulkColumn or reset).
    std::span<double> bulkColumn(int id, size_t n);
    // The parsed expression over results.size() sets of values at once,
    // each used variable's values taken from its bulk column (which must
    // hold as many); the results as the evaluator gives them, not finite
    // ones included.  The parsed expression must call no statistics
    // function.  It runs on at most `threads` threads (the evaluator may
    // take fewer).  Whether it ran (false: the error state is set).
    bool evaluateBulk(std::span<double> results, int threads);
    // A caller's mark of what variable `id`'s bulk column holds, so that a
    // column filled before can be used again: 0 (nothing known) until set,
    // and 0 again once the column's values may have changed (a bulkColumn
    // that moves it, an expression that assigns, reset).  The value that
    // setValue gives a marked variable lives in the column's first slot
    // until the next bulkColumn puts the column's own first value back.
    uint64_t bulkMark(int id) const;
    void setBulkMark(int id, uint64_t mark);
    // The count of threads a parallel region started now on the calling
    // thread would have (1 when the evaluator has no threads).
    static int bulkThreads();

    int error() const { return m_error; }
    const std::string& errorData() const { return m_errorData; }
    // The message of error `code` (-1: the current one); a code without
    // words leaves the last message as it was.
    const std::string& message(int code = -1);
    void setError(int code, std::string data);
    void clearError();

private:
    struct Variable {
        std::string name;
        std::vector<double> slots; // slot 0 the value; all of them in bulk
        uint64_t bulkMark = 0;
        double first = 0;        // the marked column's first value while
        bool firstAside = false; // setValue uses its slot
    };
    static double statistic(void* kit, const char* name, int field);
    template<int Field> static double statisticOf(void* kit, const char* name);
    static double stats(void* kit, const char* name, double field);
    void takeError(const mu::ParserError& e, std::string_view expression);
    // Every bulk mark cleared when the parsed text may assign to a variable.
    void forgetBulkIfAssigning();

    std::unique_ptr<mu::Parser> m_parser;
    std::vector<Variable> m_variables;
    StatisticsSource* m_source = nullptr;
    std::string m_expression; // as the evaluator got it
    bool m_parsed = false;
    bool m_assigns = false; // the evaluator's text may assign to a variable
    int m_error = 0;
    std::string m_errorData;
    std::string m_message;
    // The last name a statistics function looked up.
    const char* m_lastName = nullptr;
    std::string m_lastNameText;
    const double* m_lastStatistics = nullptr;
};

} // namespace vtdata::expr

#endif // VTDATA32_EXPR_PARSERKIT_H
