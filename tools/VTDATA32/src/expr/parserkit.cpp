#include "parserkit.h"

#include "builtins.h"
#include "errortexts.h"
#include "exprtext.h"

#include <muParser.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <dlfcn.h>

namespace vtdata::expr {

namespace {

// The name characters: ASCII letters, digits and underscore and every byte
// of a UTF-8 sequence.
const std::string& nameCharacters()
{
    static const std::string chars = [] {
        std::string s = "0123456789_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        for (int c = 0x80; c < 0x100; ++c)
            s.push_back(static_cast<char>(c));
        return s;
    }();
    return chars;
}

double remainderOf(double a, double b)
{
    return std::fmod(a, b);
}

constexpr const char* kNoMemory = "There is not enough memory for the expression evaluator";

constexpr const char* kNotFinite = "The result is not a finite number (a division by 0, or a value outside the range "
                                   "of a function)";

// The thread count of the OpenMP runtime the evaluator's bulk evaluation
// runs on: the one the evaluator's library brought into the process (none
// when it was built without one).  Asked in the process rather than linked,
// so that a program built with another OpenMP never sets a second runtime.
struct OpenMpThreads {
    int (*get)() = nullptr;
    void (*set)(int) = nullptr;
};

const OpenMpThreads& openMpThreads()
{
    static const OpenMpThreads runtime = [] {
        OpenMpThreads r;
        r.get = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "omp_get_max_threads"));
        r.set = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"));
        if (!r.get || !r.set)
            r = OpenMpThreads {};
        return r;
    }();
    return runtime;
}

// For its lifetime, parallel regions the calling thread starts use at most
// `threads` threads; the count before is restored after.
class ThreadLimit {
public:
    explicit ThreadLimit(int threads)
    {
        const OpenMpThreads& omp = openMpThreads();
        if (!omp.set)
            return;
        m_before = omp.get();
        omp.set(std::max(threads, 1));
    }
    ~ThreadLimit()
    {
        if (m_before > 0)
            openMpThreads().set(m_before);
    }
    ThreadLimit(const ThreadLimit&) = delete;
    ThreadLimit& operator=(const ThreadLimit&) = delete;

private:
    int m_before = 0;
};

// Whether the evaluator's text may assign to a variable: an "=" that is
// not part of "==", "<=", ">=" or "!=".
bool assigns(std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '=')
            continue;
        const char before = i > 0 ? text[i - 1] : ' ';
        const char after = i + 1 < text.size() ? text[i + 1] : ' ';
        if (after == '=') {
            ++i;
            continue;
        }
        if (before != '<' && before != '>' && before != '!')
            return true;
    }
    return false;
}

} // namespace

int ParserKit::bulkThreads()
{
    const OpenMpThreads& omp = openMpThreads();
    return omp.get ? omp.get() : 1;
}

ParserKit::ParserKit()
{
    reset();
}

ParserKit::~ParserKit() = default;

void ParserKit::reset()
{
    // Without the memory for an evaluator the kit has none: every
    // expression then fails with words, and nothing stops.
    std::unique_ptr<mu::Parser> fresh;
    try {
        fresh = std::make_unique<mu::Parser>();
        fresh->DefineNameChars(nameCharacters().c_str());
        fresh->DefineOprt("MOD", &remainderOf, mu::prMUL_DIV, mu::oaLEFT, true);
        defineBuiltins(*fresh);
    } catch (const std::bad_alloc&) {
        fresh.reset();
    }
    m_parser = std::move(fresh);
    m_variables.clear();
    m_source = nullptr;
    m_expression.clear();
    m_assigns = false;
    m_parsed = false;
    m_lastName = nullptr;
    m_lastStatistics = nullptr;
    clearError();
}

template<int Field> double ParserKit::statisticOf(void* kit, const char* name)
{
    return statistic(kit, name, Field);
}

double ParserKit::stats(void* kit, const char* name, double field)
{
    // Truncated toward zero; what cannot be a number from 0 to 12 is none.
    const int f = field > -1.0 && field < kStatisticsCount ? static_cast<int>(field) : -1;
    return statistic(kit, name, f);
}

double ParserKit::statistic(void* user, const char* name, int field)
{
    auto* kit = static_cast<ParserKit*>(user);
    const double* values = nullptr;
    // The evaluator hands the same text again and again: the last look-up
    // is kept.
    if (name == kit->m_lastName && kit->m_lastNameText == name) {
        values = kit->m_lastStatistics;
    } else {
        values = kit->m_source ? kit->m_source->statistics(name) : nullptr;
        kit->m_lastName = name;
        kit->m_lastNameText = name;
        kit->m_lastStatistics = values;
    }
    if (!values) {
        if (kit->m_error == 0)
            kit->setError(kStatisticsName, name);
        return 0;
    }
    return field >= 0 && field < kStatisticsCount ? values[field] : kMissing;
}

void ParserKit::defineStatistics(StatisticsSource* source)
{
    m_source = source;
    m_lastName = nullptr;
    m_lastStatistics = nullptr;
    if (!m_parser)
        return;
    // Never folded into constants: their values change with the table.
    m_parser->DefineFunUserData("Stats", &ParserKit::stats, this, false);
    m_parser->DefineFunUserData("S_Min", &ParserKit::statisticOf<2>, this, false);
    m_parser->DefineFunUserData("S_Max", &ParserKit::statisticOf<3>, this, false);
    m_parser->DefineFunUserData("S_Mean", &ParserKit::statisticOf<0>, this, false);
    m_parser->DefineFunUserData("S_StDev", &ParserKit::statisticOf<1>, this, false);
    m_parser->DefineFunUserData("S_Sum", &ParserKit::statisticOf<5>, this, false);
    m_parser->DefineFunUserData("S_Num", &ParserKit::statisticOf<7>, this, false);
    m_parser->DefineFunUserData("S_IMin", &ParserKit::statisticOf<11>, this, false);
    m_parser->DefineFunUserData("S_IMax", &ParserKit::statisticOf<12>, this, false);
    m_parser->DefineFunUserData("S_Range", &ParserKit::statisticOf<4>, this, false);
}

int ParserKit::defineVariable(const std::string& name, std::string* why)
{
    try {
        if (!m_parser)
            throw std::bad_alloc();
        Variable v {name, std::vector<double>(1, 0.0)};
        m_variables.reserve(m_variables.size() + 1);
        m_parser->DefineVar(name, v.slots.data());
        m_parsed = false;
        m_variables.push_back(std::move(v));
    } catch (const mu::ParserError& e) {
        if (why)
            *why = e.GetMsg();
        return -1;
    } catch (const std::bad_alloc&) {
        if (why)
            *why = kNoMemory;
        return -1;
    }
    return static_cast<int>(m_variables.size()) - 1;
}

bool ParserKit::defineConstant(const std::string& name, double value)
{
    try {
        if (!m_parser)
            return false;
        m_parser->DefineConst(name, value);
    } catch (const mu::ParserError&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_parsed = false;
    return true;
}

void ParserKit::setValue(int id, double value)
{
    if (id >= 0 && id < variableCount()) {
        Variable& v = m_variables[static_cast<size_t>(id)];
        // The value lives in the bulk column's first slot: a marked
        // column keeps its first value aside for the next bulkColumn.
        if (v.bulkMark != 0 && !v.firstAside) {
            v.first = v.slots[0];
            v.firstAside = true;
        }
        v.slots[0] = value;
    }
}

void ParserKit::forgetBulkIfAssigning()
{
    if (m_assigns)
        for (Variable& v : m_variables) {
            v.bulkMark = 0;
            v.firstAside = false;
        }
}

uint64_t ParserKit::bulkMark(int id) const
{
    return id >= 0 && id < variableCount() ? m_variables[static_cast<size_t>(id)].bulkMark : 0;
}

void ParserKit::setBulkMark(int id, uint64_t mark)
{
    if (id >= 0 && id < variableCount()) {
        Variable& v = m_variables[static_cast<size_t>(id)];
        v.bulkMark = mark;
        v.firstAside = false;
    }
}

double ParserKit::value(int id) const
{
    return id >= 0 && id < variableCount() ? m_variables[static_cast<size_t>(id)].slots[0] : 0.0;
}

void ParserKit::takeError(const mu::ParserError& e, std::string_view expression)
{
    const std::string token = e.GetToken();
    switch (e.GetCode()) {
    case mu::ecUNASSIGNABLE_TOKEN:
        if (!token.empty() && isNameByte(static_cast<unsigned char>(token[0]))
            && !(token[0] >= '0' && token[0] <= '9')) {
            // A name followed by an opening parenthesis is a function.
            size_t after = e.GetPos() >= 0 ? static_cast<size_t>(e.GetPos()) + token.size() : expression.size();
            while (after < expression.size() && (expression[after] == ' ' || expression[after] == '\t'))
                ++after;
            const bool function = after < expression.size() && expression[after] == '(';
            setError(function ? kUndefinedFunction : kUndefinedVariable, token);
            return;
        }
        break;
    case mu::ecTOO_MANY_PARAMS:
    case mu::ecTOO_FEW_PARAMS:
        setError(kArgumentCount, token);
        return;
    case mu::ecSTRING_EXPECTED:
    case mu::ecVAL_EXPECTED:
    case mu::ecOPRT_TYPE_CONFLICT:
    case mu::ecSTR_RESULT:
        setError(kArgumentType, token);
        return;
    case mu::ecMISSING_PARENS:
    case mu::ecUNEXPECTED_PARENS:
        setError(kMismatchedParens, std::string());
        return;
    case mu::ecUNTERMINATED_STRING:
        setError(kMismatchedQuotes, std::string());
        return;
    case mu::ecDIV_BY_ZERO:
        setError(kDivisionByZero, std::string());
        return;
    default:
        break;
    }
    setError(kOwnText, e.GetMsg());
}

bool ParserKit::parse(std::string_view expression)
{
    m_expression = evaluatorText(expression);
    m_parsed = false;
    clearError();
    // The evaluator stops reading at some control characters: what follows
    // one would be left out without a word.
    for (size_t i = 0; i < expression.size(); ++i) {
        const auto c = static_cast<unsigned char>(expression[i]);
        if (c < 0x20 || c == 0x7F) {
            setError(kOwnText, "The expression holds a control character at position " + std::to_string(i + 1));
            return false;
        }
    }
    m_assigns = assigns(m_expression);
    forgetBulkIfAssigning();
    if (!m_parser) {
        setError(kOwnText, kNoMemory);
        return false;
    }
    try {
        m_parser->SetExpr(m_expression);
        // The evaluator parses at its first evaluation; a statistics
        // function's error (an unknown name) is one of the parse.
        m_parser->Eval();
        if (m_error != 0)
            return false;
        if (m_parser->GetNumResults() != 1) {
            setError(kInvalidExpression, std::string());
            return false;
        }
    } catch (const mu::ParserError& e) {
        takeError(e, m_expression);
        return false;
    } catch (const std::bad_alloc&) {
        setError(kOwnText, kNoMemory);
        return false;
    }
    m_parsed = true;
    return true;
}

double ParserKit::evaluate()
{
    if (!m_parsed) {
        if (m_error == 0)
            setError(kInvalidExpression, std::string());
        return kMissing;
    }
    double v = kMissing;
    forgetBulkIfAssigning();
    try {
        v = m_parser->Eval();
    } catch (const mu::ParserError& e) {
        takeError(e, m_expression);
        return kMissing;
    }
    if (m_error != 0)
        return kMissing;
    if (!std::isfinite(v)) {
        if (const int code = domainErrorOf(v))
            setError(code, std::string());
        else
            setError(kOwnText, kNotFinite);
        return kMissing;
    }
    return v;
}

std::vector<int> ParserKit::usedVariables() const
{
    std::vector<int> ids;
    if (!m_parsed)
        return ids;
    try {
        const mu::varmap_type& used = m_parser->GetUsedVar();
        for (int id = 0; id < variableCount(); ++id)
            if (used.count(m_variables[static_cast<size_t>(id)].name) != 0)
                ids.push_back(id);
    } catch (const mu::ParserError&) {
        ids.clear();
    }
    return ids;
}

std::span<double> ParserKit::bulkColumn(int id, size_t n)
{
    if (id < 0 || id >= variableCount())
        return {};
    Variable& v = m_variables[static_cast<size_t>(id)];
    if (v.slots.size() < n) {
        v.slots.resize(n);
        v.bulkMark = 0;
        v.firstAside = false;
        // The evaluator reads the variable at its new place from now on
        // (it parses the expression again at its next evaluation).
        m_parser->DefineVar(v.name, v.slots.data());
    } else if (v.firstAside) {
        v.slots[0] = v.first;
        v.firstAside = false;
    }
    return std::span<double>(v.slots.data(), n);
}

bool ParserKit::evaluateBulk(std::span<double> results, int threads)
{
    if (!m_parsed) {
        if (m_error == 0)
            setError(kInvalidExpression, std::string());
        return false;
    }
    if (results.empty())
        return true;
    try {
        // The bulk evaluation runs the parsed form, made by one evaluation
        // after the variables moved.
        m_parser->Eval();
        const ThreadLimit limit(threads);
        forgetBulkIfAssigning();
        m_parser->Eval(results.data(), static_cast<int>(results.size()));
    } catch (const mu::ParserError& e) {
        takeError(e, m_expression);
        return false;
    }
    return m_error == 0;
}

const std::string& ParserKit::message(int code)
{
    const int c = code == -1 ? m_error : code;
    if (auto text = errorMessage(c, m_errorData))
        m_message = std::move(*text);
    return m_message;
}

void ParserKit::setError(int code, std::string data)
{
    m_error = code;
    m_errorData = std::move(data);
}

void ParserKit::clearError()
{
    m_error = 0;
    m_errorData.clear();
}

} // namespace vtdata::expr
