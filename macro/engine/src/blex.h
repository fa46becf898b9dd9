// Lexer of the BASIC engine: turns a module's text into tokens.
//
// Keywords are case-insensitive.  A line ends a statement unless it ends
// with " _" (continuation); ':' separates statements on a line.  "'" and
// Rem start comments.  Numbers: decimal, with exponent, &H hex and &O octal,
// and the type suffixes % & ! # (and $ on names).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vtbeng {

// The token enum and its name table, side by side.
// clang-format off
#define BASIC_TOKENS(X) \
    X(EOF_, "<end of text>") X(EOL, "<end of line>") X(COLON, ":") \
    X(NAME, "<name>") X(INTLIT, "<number>") X(FLOATLIT, "<number>") X(STRLIT, "<string>") \
    X(DATELIT, "<date>") X(COLONEQ, ":=") \
    X(LPAREN, "(") X(RPAREN, ")") X(COMMA, ",") X(SEMI, ";") X(DOT, ".") X(HASH, "#") \
    X(PLUS, "+") X(MINUS, "-") X(STAR, "*") X(SLASH, "/") X(BSLASH, "\\") X(CARET, "^") \
    X(AMP, "&") X(EQ, "=") X(NE, "<>") X(LT, "<") X(GT, ">") X(LE, "<=") X(GE, ">=") \
    X(AND, "And") X(AS, "As") X(ALIAS, "Alias") X(APPEND, "Append") X(BINARY, "Binary") \
    X(BYREF, "ByRef") X(BYVAL, "ByVal") X(CALL, "Call") X(CASE, "Case") X(CLOSE, "Close") \
    X(CONST, "Const") X(DECLARE, "Declare") X(DIM, "Dim") X(DO, "Do") X(EACH, "Each") \
    X(ELSE, "Else") X(ELSEIF, "ElseIf") X(END, "End") X(EQV, "Eqv") X(ERASE, "Erase") \
    X(ERROR, "Error") X(EXIT, "Exit") X(EXPLICIT, "Explicit") X(FALSE, "False") X(FOR, "For") \
    X(FUNCTION, "Function") X(GET, "Get") X(GLOBAL, "Global") X(GOSUB, "GoSub") X(GOTO, "GoTo") \
    X(IF, "If") X(IMP, "Imp") X(IN, "In") X(INPUT, "Input") X(IS, "Is") X(LET, "Let") \
    X(LIB, "Lib") X(LIKE, "Like") X(LINE, "Line") X(LOOP, "Loop") X(MOD, "Mod") X(NEXT, "Next") \
    X(NOT, "Not") X(NOTHING, "Nothing") X(ON, "On") X(OPEN, "Open") X(OPTION, "Option") \
    X(OPTIONAL, "Optional") X(OR, "Or") X(OUTPUT, "Output") X(PRESERVE, "Preserve") \
    X(PRINT, "Print") X(PRIVATE, "Private") X(PUBLIC, "Public") X(PUT, "Put") X(REDIM, "ReDim") \
    X(RESUME, "Resume") X(RETURN, "Return") X(SELECT, "Select") X(SET, "Set") X(STATIC, "Static") \
    X(STEP, "Step") X(STOP, "Stop") X(SUB, "Sub") X(THEN, "Then") X(TO, "To") X(TRUE, "True") \
    X(TYPE, "Type") X(UNTIL, "Until") X(WEND, "Wend") X(WHILE, "While") X(WITH, "With") \
    X(WRITE, "Write") X(XOR, "Xor")
// clang-format on

enum Tok : uint8_t {
#define X(id, text) TK_##id,
    BASIC_TOKENS(X)
#undef X
        TK_COUNT
};

extern const char* const tokenText[TK_COUNT];
constexpr Tok FIRST_KEYWORD = TK_AND;

struct Token {
    Tok tok = TK_EOF_;
    int line = 1;
    std::string text;         // names as written (without suffix), string literal contents
    char suffix = 0;          // type suffix of a name or number: % & ! # $ or @
    int64_t ival = 0;         // a date literal: year * 10000 + month * 100 + day, 0 for a time alone
    double fval = 0;          // a date literal: seconds into the day
    bool spaceBefore = false; // "a (1)" vs "a(1)" in call statements
};

class Lexer {
public:
    explicit Lexer(std::string_view text)
        : m_text(text)
    {
    }
    // Reads the next token; throws CompileError on a malformed one.
    Token next();
    int line() const { return m_line; }
    // The raw rest of the current line (for Rem and error texts).
private:
    void skipSpace(bool& sawSpace);
    Token readNumber(int line);
    bool readDate(Token& t);
    std::string_view m_text;
    size_t m_pos = 0;
    int m_line = 1;
};

// A compile error: message and 1-based line.
struct CompileError {
    int line;
    std::string message;
};

std::string lowerCase(std::string_view s);

} // namespace vtbeng
