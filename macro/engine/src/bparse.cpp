// Parser of the BASIC engine: one function per grammar rule, the rule as the
// comment above it.  Upper-case words are keywords, quoted texts tokens,
// [x] optional, {x} repeated.
#include "bparse.h"

namespace vtbeng {

namespace {

// A node of a kind, at a line of the text; every other field as a new node
// has it.
StmtP newStmt(StmtKind kind, int line)
{
    auto s = std::make_unique<Stmt>();
    s->kind = kind;
    s->line = line;
    return s;
}

ExprP newExpr(ExprKind kind, int line)
{
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->line = line;
    return e;
}

// Recursive descent over a token stream with one token of lookahead. On entry to a rule m_tok is
// the first token it has not read, and on return the first token behind its text. module() loops
// over moduleItem(), procedures read their body with block(), block() calls statement(), and
// statements call expr(), which goes down through unary(), postfix() and primary() and comes back
// up for parentheses and arguments. There is no recovery: the first error throws out of the whole
// parse.
class Parser {
public:
    // Reads the first token, so that m_tok is already valid when module() starts. The lexer and
    // the lookahead flag are set up before this body runs.
    Parser(std::string_view text, bool allowStatements)
        : m_lex(text)
        , m_allowStatements(allowStatements)
    {
        advance();
    }

    ModuleAst module();

private:
    // token handling
    void advance()
    {
        // A token that peek() has already taken from the lexer has to be used up first; asking the
        // lexer again here would skip it.
        if (m_hasPeek) {
            m_tok = std::move(m_peek);
            m_hasPeek = false;
        } else {
            m_tok = m_lex.next();
        }
    }
    // Reads the token behind m_tok without moving on. Repeated calls give the same token, as the
    // lexer is asked only once until advance() takes it over. The reference is to m_peek itself,
    // so its contents are no longer valid after the next advance().
    const Token& peek()
    {
        if (!m_hasPeek) {
            m_peek = m_lex.next();
            m_hasPeek = true;
        }
        return m_peek;
    }
    bool check(Tok t) const { return m_tok.tok == t; }
    // Moves on only when the token matches, which lets callers use it both as a test for an
    // optional part and as the step over it.
    bool accept(Tok t)
    {
        if (m_tok.tok != t)
            return false;
        advance();
        return true;
    }
    // The line reported is that of the current token, not of the start of the statement. A check
    // made after an advance() therefore names the line of the token that follows.
    [[noreturn]] void fail(const std::string& msg) const { throw CompileError {m_tok.line, msg}; }
    std::string describe(const Token& t) const
    {
        if (t.tok == TK_NAME)
            return "'" + t.text + "'";
        if (t.tok == TK_STRLIT)
            return "a string";
        if (t.tok == TK_EOL || t.tok == TK_EOF_)
            return "the end of the line";
        return std::string("'") + tokenText[t.tok] + "'";
    }
    // The text in what goes into the message as it is, while the token's own text gets quotes
    // around it. That is why callers pass "'End If'" with the quotes included, but "GoTo or GoSub
    // after On expression" without.
    void expect(Tok t, const char* what = nullptr)
    {
        if (!accept(t))
            fail(std::string("Expected ") + (what ? what : std::string("'") + tokenText[t] + "'") + " but found "
                + describe(m_tok));
    }
    // Words that are keywords only in some statements are names elsewhere.
    static bool isSoftKeyword(Tok t)
    {
        // A word listed here reaches isName() and so can name a variable, a procedure or a label
        // after GoTo. In return statement() has to look at the next token before it takes such a
        // word as the start of a statement: "Line Input" is one, "line = 3" an assignment.
        switch (t) {
        case TK_ALIAS:
        case TK_APPEND:
        case TK_BINARY:
        case TK_EXPLICIT:
        case TK_LIB:
        case TK_OUTPUT:
        case TK_PRESERVE:
        case TK_GET:
        case TK_PUT:
        case TK_ERROR:
        case TK_STEP:
        case TK_INPUT:
        case TK_LINE:
        case TK_WRITE:
        case TK_EACH:
        case TK_IN:
        case TK_STOP:
        case TK_RETURN:
            return true;
        default:
            return false;
        }
    }
    bool isName() const { return m_tok.tok == TK_NAME || isSoftKeyword(m_tok.tok); }
    // Callers that can use a type suffix pass a pointer and get the character, or 0 when there is
    // none. Without the pointer a suffix is an error, so it cannot be lost silently, as in a label
    // or the name of a Type.
    std::string name(char* suffix = nullptr)
    {
        if (!isName())
            fail("Expected a name but found " + describe(m_tok));
        std::string n = m_tok.tok == TK_NAME ? m_tok.text : m_tok.text;
        if (suffix)
            *suffix = m_tok.suffix;
        else if (m_tok.suffix)
            fail("Unexpected type suffix on '" + n + "'");
        advance();
        return n;
    }
    // label -> INTLIT | name: a line number or a name, as labels are kept
    std::string label()
    {
        // Numbers and names end up in the same kind of string: a number as its decimal text, a
        // name in lower case. statement() stores labels in the same way, so that a jump and its
        // target compare equal.
        if (!check(TK_INTLIT))
            return lowerCase(name());
        std::string l = std::to_string(m_tok.ival);
        advance();
        return l;
    }
    bool atEndOfLineAfterEnd()
    {
        // Called with m_tok on End, to tell the statement End from the first word of End If, End
        // Sub and so on, without using up the End.
        const Token& p = peek();
        return p.tok == TK_EOL || p.tok == TK_EOF_ || p.tok == TK_COLON;
    }
    // Else counts as an end because in "If a Then x = 1 Else y = 2" it directly follows a
    // statement. Callers outside a single-line If have to refuse a stray Else themselves.
    bool atEndOfStatement() const { return check(TK_EOL) || check(TK_EOF_) || check(TK_COLON) || check(TK_ELSE); }
    void endOfStatement()
    {
        if (!atEndOfStatement())
            fail("Expected the end of the statement but found " + describe(m_tok));
    }
    void skipNewlines()
    {
        // Colons are skipped like line ends, so empty statements and the colon behind a "name:"
        // label need no handling of their own.
        while (check(TK_EOL) || check(TK_COLON))
            advance();
    }

    // grammar rules
    void moduleItem(ModuleAst& m);
    TypeSpec asClause(char suffix);
    VarDecl varDecl(bool allowBounds);
    void declList(std::vector<VarDecl>& out, bool allowBounds);
    void constList(std::vector<VarDecl>& out);
    Param param();
    std::vector<Param> paramList();
    void procedure(ModuleAst& m, bool isPrivate);
    void declare(ModuleAst& m);
    void typeDecl(ModuleAst& m);
    Block block(std::initializer_list<Tok> enders);
    StmtP statement();
    StmtP ifStat();
    StmtP selectStat();
    StmtP forStat();
    StmtP doStat();
    StmtP whileStat();
    StmtP exitStat();
    StmtP onStat();
    StmtP withStat();
    StmtP lsetStat();
    StmtP resumeStat();
    StmtP printStat(bool debug);
    StmtP dimStat(StmtKind kind);
    StmtP constStat();
    StmtP openStat();
    StmtP closeStat();
    StmtP lineInputStat();
    StmtP inputStat();
    StmtP getPutStat();
    StmtP seekStat();
    StmtP nameStat();
    // A minPrec of 0 takes in every binary operator. The recursive calls pass the precedence of
    // the operator on their left, so that only tighter ones are taken.
    ExprP expr(int minPrec = 0);
    ExprP unary();
    ExprP postfix();
    ExprP primary();
    void argList(std::vector<ExprP>& args, Tok closer);
    ExprP argument();

    // Turns the suffix character of a name into a type. Without a suffix the result has given
    // unset, by which a caller can tell "no type written" from a type that was; typeDecl() uses
    // this to make such a field a Variant.
    static TypeSpec suffixType(char s)
    {
        TypeSpec t;
        switch (s) {
        case '%':
            t.type = T_INT;
            break;
        case '&':
            t.type = T_LONG;
            break;
        case '!':
            t.type = T_SINGLE;
            break;
        case '#':
            t.type = T_DOUBLE;
            break;
        case '@':
            t.type = T_CURRENCY;
            break;
        case '$':
            t.type = T_STRING;
            break;
        default:
            return t;
        }
        t.given = true;
        return t;
    }

    Lexer m_lex;
    // m_tok is the current token, not yet used up; m_peek is the one behind it and means something
    // only while m_hasPeek is set.
    Token m_tok, m_peek;
    bool m_hasPeek = false;
    bool m_allowStatements;
    // Set while m_tok is a Next that forStat() made from the comma in "Next j, i". It tells
    // block() not to ask for the end of the statement after the inner loop.
    bool m_pendingNext = false;
    int m_depth = 0;
    // Counts active guards, not source levels: block(), statement() and expr() each take one. A
    // nested block If costs two, for its statement and its block, and a pair of parentheses costs
    // one.
    static constexpr int kMaxDepth = 1000;
    // Holds one level of nesting for as long as the calling rule runs; leaving the scope gives it
    // back, whichever return is taken.
    struct DepthGuard {
        Parser& p;
        explicit DepthGuard(Parser& parser)
            : p(parser)
        {
            if (++p.m_depth > kMaxDepth)
                p.fail("Statement or expression nested too deeply");
        }
        ~DepthGuard() { --p.m_depth; }
    };
    ModuleAst* m_module = nullptr;
    int m_withDepth = 0; // With blocks around the statement being read
};

// module -> { moduleitem EOL }
ModuleAst Parser::module()
{
    ModuleAst m;
    m_module = &m;
    // Line ends are skipped before the test for the end of the text, so trailing empty lines do
    // not start another item.
    for (;;) {
        skipNewlines();
        if (check(TK_EOF_))
            break;
        moduleItem(m);
    }
    return m;
}

// moduleitem -> OPTION (EXPLICIT | BASE n | COMPARE name)
//             | [PUBLIC|PRIVATE|GLOBAL|DIM|STATIC] decllist
//             | [PUBLIC|PRIVATE|GLOBAL] CONST constlist
//             | [PUBLIC|PRIVATE] [STATIC] (SUB|FUNCTION) procedure | DECLARE declare | TYPE typedecl
//             | statement   (execute texts only)
void Parser::moduleItem(ModuleAst& m)
{
    // Base, Compare, Text and the like are not keywords but plain names, compared in lower case,
    // so that they stay usable as variable names elsewhere.
    if (accept(TK_OPTION)) {
        if (accept(TK_EXPLICIT)) {
            m.optionExplicit = true;
        } else if (isName() && lowerCase(m_tok.text) == "base") {
            advance();
            if (!check(TK_INTLIT) || (m_tok.ival != 0 && m_tok.ival != 1))
                fail("Option Base is 0 or 1");
            m.optionBase = int(m_tok.ival);
            advance();
        } else if (isName() && lowerCase(m_tok.text) == "compare") {
            advance();
            std::string how = isName() ? lowerCase(m_tok.text) : std::string();
            if (how != "text" && how != "binary" && how != "database")
                fail("Expected Text or Binary after Option Compare");
            advance();
            // Only Text turns on the comparison that ignores case; Binary and Database both leave
            // it off.
            m.optionCompareText = how == "text";
        } else {
            fail("Unknown option " + describe(m_tok));
        }
        endOfStatement();
        return;
    }
    // With no scope word both flags stay false: a procedure or Const is then visible to other
    // modules, as they go by !isPrivate, while a variable is not, as it goes by isGlobal.
    bool isPrivate = false, isGlobal = false, sawScope = false;
    if (check(TK_PUBLIC) || check(TK_GLOBAL)) {
        isGlobal = true;
        sawScope = true;
        advance();
    } else if (check(TK_PRIVATE)) {
        isPrivate = true;
        sawScope = true;
        advance();
    }
    // The scope word read before has no effect on a Declare or a Type: both are entered as visible
    // to other modules.
    if (accept(TK_DECLARE)) {
        declare(m);
        return;
    }
    // Static also begins a variable declaration, so the next token decides. In "Static Sub" the
    // word belongs to the procedure and makes all of it static; in "Static n" the branch further
    // down reads it.
    if (check(TK_STATIC) && (peek().tok == TK_SUB || peek().tok == TK_FUNCTION)) {
        advance();
        procedure(m, isPrivate);
        // Relies on procedure() having appended the new procedure as the last one.
        m.procs.back().isStatic = true;
        return;
    }
    if (check(TK_SUB) || check(TK_FUNCTION)) {
        procedure(m, isPrivate);
        return;
    }
    if (check(TK_TYPE)) {
        typeDecl(m);
        return;
    }
    if (accept(TK_CONST)) {
        std::vector<VarDecl> list;
        constList(list);
        endOfStatement();
        // Declaration modules share their constants: a Const is seen by
        // every module unless it is Private.
        for (auto& d : list) {
            // An item is a kind, a visibility and an index into the vector of that kind, and items
            // keeps the order of the source across all kinds. size() must be read before the
            // push_back that follows, as it is the index the new entry is about to get.
            m.items.push_back({ModuleItem::Const, !isPrivate, m.consts.size()});
            m.consts.push_back(std::move(d));
        }
        return;
    }
    if (sawScope || check(TK_DIM) || check(TK_STATIC)) {
        // Steps over the introducing Dim or Static. After "Public x" there is nothing to skip,
        // since the scope word is already gone and m_tok is the name.
        if (!sawScope || check(TK_DIM))
            advance();
        std::vector<VarDecl> list;
        declList(list, true);
        endOfStatement();
        for (auto& d : list) {
            m.items.push_back({ModuleItem::Var, isGlobal, m.vars.size()});
            m.vars.push_back(std::move(d));
        }
        return;
    }
    if (!m_allowStatements)
        fail("Statement outside a Sub or Function: " + describe(m_tok));
    // Once the first statement is met, the rest of the text is read as statements and does not go
    // back to moduleItem(). A later Dim then becomes a statement node instead of a module
    // variable, and a later Sub is an error.
    while (!check(TK_EOF_)) {
        skipNewlines();
        if (check(TK_EOF_))
            break;
        m.statements.push_back(statement());
        if (!atEndOfStatement())
            fail("Expected the end of the statement but found " + describe(m_tok));
        // atEndOfStatement() also accepts Else, which has no meaning here as no single-line If is
        // open.
        if (check(TK_ELSE))
            fail("Else without If");
    }
}

// asclause -> AS [NEW] (typename | STRING '*' n)
TypeSpec Parser::asClause(char suffix)
{
    // The type may be given once: "n% As Long" is refused even where both would agree.
    if (suffix)
        fail("A name with a type suffix cannot have an As clause");
    TypeSpec t;
    t.given = true;
    std::string n = lowerCase(name());
    // New is skipped, so "As New T" gives the same type as "As T".
    if (n == "new")
        n = lowerCase(name());
    if (n == "integer")
        t.type = T_INT;
    else if (n == "long")
        t.type = T_LONG;
    else if (n == "single")
        t.type = T_SINGLE;
    else if (n == "double")
        t.type = T_DOUBLE;
    else if (n == "currency")
        t.type = T_CURRENCY;
    else if (n == "boolean")
        t.type = T_BOOL;
    else if (n == "byte")
        t.type = T_BYTE;
    else if (n == "date")
        t.type = T_DATE;
    else if (n == "variant" || n == "any" || n == "object")
        t.type = T_VARIANT;
    else if (n == "string") {
        t.type = T_STRING;
        if (accept(TK_STAR)) {
            // 65535 is also the largest length that the 16-bit fixLen of a Value can hold.
            if (!check(TK_INTLIT) || m_tok.ival < 1 || m_tok.ival > 65535)
                fail("A fixed-length string has a length of 1 to 65535");
            t.fixLen = int(m_tok.ival);
            advance();
        }
    } else {
        // Any other word is taken as the name of a user Type, a misspelt "Integr" included. Only
        // the name is kept at this point: the Type may be declared further down, so it cannot be
        // looked up yet.
        t.type = T_RECORD;
        t.recName = n;
    }
    return t;
}

// vardecl -> name ['(' [bound {',' bound}] ')'] [asclause]
// bound -> expr [TO expr]
VarDecl Parser::varDecl(bool allowBounds)
{
    VarDecl d;
    d.line = m_tok.line;
    d.name = name(&d.suffix);
    d.type = suffixType(d.suffix);
    if (accept(TK_LPAREN)) {
        // "a()" sets isArray and leaves bounds empty, which marks an array without dimensions so
        // far; dimStat() refuses that form for ReDim.
        d.isArray = true;
        if (!check(TK_RPAREN)) {
            if (!allowBounds)
                fail("Bounds are not allowed here");
            do {
                // A single expression is the upper bound: "a(5)" gives hi = 5 and leaves lo null,
                // "a(1 To 5)" fills both. The null lo records that no lower bound was written,
                // which is the case Option Base is about.
                Bound b;
                ExprP first = expr();
                if (accept(TK_TO)) {
                    b.lo = std::move(first);
                    b.hi = expr();
                } else {
                    b.hi = std::move(first);
                }
                d.bounds.push_back(std::move(b));
            } while (accept(TK_COMMA));
            // The bounds and counts in ArrObj have room for 8 dimensions.
            if (d.bounds.size() > 8)
                fail("Too many dimensions");
        }
        expect(TK_RPAREN);
    }
    if (accept(TK_AS))
        d.type = asClause(d.suffix);
    return d;
}

// decllist -> vardecl {',' vardecl}
void Parser::declList(std::vector<VarDecl>& out, bool allowBounds)
{
    do {
        out.push_back(varDecl(allowBounds));
    } while (accept(TK_COMMA));
}

// constlist -> name [asclause] '=' expr {',' name [asclause] '=' expr}
void Parser::constList(std::vector<VarDecl>& out)
{
    do {
        VarDecl d;
        d.line = m_tok.line;
        d.name = name(&d.suffix);
        d.type = suffixType(d.suffix);
        if (accept(TK_AS))
            d.type = asClause(d.suffix);
        // The value is required, unlike in a Dim, and the type stays ungiven when neither a suffix
        // nor As is present.
        expect(TK_EQ);
        d.init = expr();
        out.push_back(std::move(d));
    } while (accept(TK_COMMA));
}

// param -> [OPTIONAL] [BYVAL|BYREF] name ['(' ')'] [asclause] ['=' expr]
//        | PARAMARRAY name '(' ')' [AS VARIANT]
Param Parser::param()
{
    Param p;
    // ParamArray is a plain name and counts as the special word only when another name follows. A
    // parameter that is itself called paramarray, followed by As, a comma or a parenthesis, is
    // read as usual.
    if (check(TK_NAME) && lowerCase(m_tok.text) == "paramarray" && peek().tok == TK_NAME) {
        advance();
        p.paramArray = true;
        p.name = name();
        expect(TK_LPAREN, "'()' after the ParamArray name");
        expect(TK_RPAREN);
        p.isArray = true;
        p.byVal = true;
        if (accept(TK_AS) && lowerCase(name()) != "variant")
            fail("A ParamArray is an array of Variant");
        return p;
    }
    if (accept(TK_OPTIONAL))
        p.optional = true;
    // Passing by reference is the default, so an explicit ByRef is only stepped over and byVal
    // stays as it is in a new Param.
    if (accept(TK_BYVAL))
        p.byVal = true;
    else
        accept(TK_BYREF);
    p.name = name(&p.suffix);
    p.type = suffixType(p.suffix);
    if (accept(TK_LPAREN)) {
        expect(TK_RPAREN);
        p.isArray = true;
    }
    if (accept(TK_AS))
        p.type = asClause(p.suffix);
    if (accept(TK_EQ)) {
        if (!p.optional)
            fail("Only an Optional parameter has a default");
        p.def = expr();
    }
    return p;
}

// paramlist -> '(' [param {',' param}] ')'
std::vector<Param> Parser::paramList()
{
    std::vector<Param> ps;
    // A missing list is the same as an empty one: "Sub Main" and "Sub Main()" both give no
    // parameters.
    if (!accept(TK_LPAREN))
        return ps;
    if (!check(TK_RPAREN)) {
        do {
            // Tested when a further parameter begins, as only then is it known that the ParamArray
            // was not the last.
            if (!ps.empty() && ps.back().paramArray)
                fail("A ParamArray is the last parameter");
            ps.push_back(param());
            // Comparing with the direct neighbour is enough, as this runs for each parameter in
            // turn: after the first Optional one, every later one has to be Optional as well, so
            // none can get past the pair it stands in.
            if (ps.back().paramArray && ps.size() > 1 && ps[ps.size() - 2].optional)
                fail("A ParamArray cannot follow an Optional parameter");
            if (!ps.back().optional && !ps.back().paramArray && ps.size() > 1 && ps[ps.size() - 2].optional)
                fail("A parameter after an Optional one must be Optional");
        } while (accept(TK_COMMA));
    }
    expect(TK_RPAREN);
    return ps;
}

// procedure -> (SUB|FUNCTION) name paramlist [asclause] EOL block END (SUB|FUNCTION)
void Parser::procedure(ModuleAst& m, bool isPrivate)
{
    ProcDecl p;
    // Called with m_tok still on Sub or Function, unlike declare(), which starts behind its
    // keyword.
    p.isFunction = check(TK_FUNCTION);
    p.isPrivate = isPrivate;
    p.line = m_tok.line;
    advance();
    p.name = name(&p.suffix);
    p.ret = suffixType(p.suffix);
    p.params = paramList();
    if (accept(TK_AS)) {
        if (!p.isFunction)
            fail("A Sub has no result type");
        p.ret = asClause(p.suffix);
    }
    endOfStatement();
    Tok kind = p.isFunction ? TK_FUNCTION : TK_SUB;
    // The block stops at an End with more behind it on the line, while a bare End inside the body
    // stays a statement. Which word follows is checked here, so "End If" or "End Function" cannot
    // close a Sub.
    p.body = block({TK_END});
    // Taken before End is used up, since afterwards m_tok may already be on another line.
    p.endLine = m_tok.line;
    expect(TK_END);
    if (!accept(kind))
        fail(std::string("Expected 'End ") + tokenText[kind] + "'");
    endOfStatement();
    m.items.push_back({ModuleItem::Proc, !isPrivate, m.procs.size()});
    m.procs.push_back(std::move(p));
}

// declare -> DECLARE (SUB|FUNCTION) name LIB string [ALIAS string] paramlist [asclause]
void Parser::declare(ModuleAst& m)
{
    DeclareDecl d;
    d.line = m_tok.line;
    if (accept(TK_FUNCTION))
        d.isFunction = true;
    else if (!accept(TK_SUB))
        fail("Expected Sub or Function after Declare");
    d.name = name(&d.suffix);
    d.ret = suffixType(d.suffix);
    expect(TK_LIB);
    // Library and alias must be literals, not constant expressions, as the token's text is stored
    // directly. The alias is left empty when none is written.
    if (!check(TK_STRLIT))
        fail("Expected the library name as a string");
    d.lib = m_tok.text;
    advance();
    if (accept(TK_ALIAS)) {
        if (!check(TK_STRLIT))
            fail("Expected the alias as a string");
        d.alias = m_tok.text;
        advance();
    }
    d.params = paramList();
    if (accept(TK_AS)) {
        if (!d.isFunction)
            fail("A Sub has no result type");
        d.ret = asClause(d.suffix);
    }
    endOfStatement();
    m.items.push_back({ModuleItem::Declare, true, m.declares.size()});
    m.declares.push_back(std::move(d));
}

// typedecl -> TYPE name EOL { vardecl EOL } END TYPE
void Parser::typeDecl(ModuleAst& m)
{
    TypeDecl t;
    t.line = m_tok.line;
    advance();
    t.name = name();
    endOfStatement();
    for (;;) {
        skipNewlines();
        // Any End stops the list of fields; that it belongs to the Type is checked after the loop.
        if (check(TK_END))
            break;
        if (check(TK_EOF_))
            fail("Type without End Type");
        VarDecl f = varDecl(true);
        // A field with neither a suffix nor an As clause is a Variant. The type is settled here,
        // while variables keep given unset.
        if (!f.type.given)
            f.type.type = T_VARIANT;
        t.fields.push_back(std::move(f));
        endOfStatement();
    }
    advance();
    expect(TK_TYPE);
    endOfStatement();
    if (t.fields.empty())
        fail("A Type needs at least one field");
    m.items.push_back({ModuleItem::Type, true, m.types.size()});
    m.types.push_back(std::move(t));
}

// block -> { [label] statement (EOL | ':') } up to one of the enders
Block Parser::block(std::initializer_list<Tok> enders)
{
    DepthGuard guard(*this);
    Block b;
    for (;;) {
        skipNewlines();
        // Checked before each statement, as several enders, such as Next or Loop, could not begin
        // a statement. The goto leaves this loop as well: a bare End must not be compared with the
        // remaining enders but parsed.
        for (Tok e : enders)
            if (check(e)) {
                // "End" alone is a statement; End If/Sub/... ends the block.
                if (e == TK_END && atEndOfLineAfterEnd())
                    goto statement;
                // The ender is left as the current token. The caller needs it to see which one
                // ended the block, for example ElseIf, Else or End in ifStat().
                return b;
            }
        if (check(TK_EOF_))
            fail("Unexpected end of text: a block is not closed");
    statement:
        b.push_back(statement());
        if (m_pendingNext)
            continue; // "Next j, i" closes this block too
        // The line number 10 or the name of "again:" is a node of its own in the block, directly
        // before the statement it marks, so a jump to the label arrives at that statement.
        if (b.back()->kind == S_LABEL)
            continue; // "10 Print x": a statement may follow a line number
        if (!atEndOfStatement())
            fail("Expected the end of the statement but found " + describe(m_tok));
    }
}

// statement -> label ':' | ifstat | selectstat | forstat | dostat | whilestat | exitstat
//            | GOTO name | onstat | resumestat | printstat | DIM decllist | REDIM [PRESERVE] decllist
//            | CONST ... | openstat | closestat | lineinputstat | inputstat | getputstat | seekstat
//            | END | ERASE names | withstat | lsetstat | GOSUB name | RETURN
//            | ERROR expr | STOP | CALL namestat | [LET|SET] namestat
StmtP Parser::statement()
{
    DepthGuard guard(*this);
    // Kept because the rules below move on before they make their node; m_tok may then be on a
    // later line.
    int line = m_tok.line;
    auto make = [&](StmtKind k) {
        auto s = newStmt(k, line);
        return s;
    };
    // A line number or "name:" at the start of a statement is a label.
    if (check(TK_INTLIT)) {
        auto s = make(S_LABEL);
        s->label = std::to_string(m_tok.ival);
        advance();
        return s;
    }
    // The colon is left for skipNewlines(). Only plain names qualify: a soft keyword before a
    // colon, such as Stop or Return, is the statement and not a label.
    if (check(TK_NAME) && !m_tok.suffix && peek().tok == TK_COLON) {
        auto s = make(S_LABEL);
        s->label = lowerCase(m_tok.text);
        advance();
        return s;
    }
    // A case either returns its node or breaks out to nameStat(). The break is how a soft keyword
    // without the token that makes it a statement is read as an ordinary name.
    switch (m_tok.tok) {
    case TK_IF:
        return ifStat();
    case TK_SELECT:
        return selectStat();
    case TK_WITH:
        return withStat();
    case TK_FOR:
        return forStat();
    case TK_DO:
        return doStat();
    case TK_WHILE:
        return whileStat();
    case TK_EXIT:
        return exitStat();
    case TK_ON:
        return onStat();
    case TK_RESUME:
        return resumeStat();
    case TK_PRINT:
        advance();
        return printStat(false);
    case TK_DIM:
        advance();
        return dimStat(S_DIM);
    case TK_STATIC: {
        advance();
        auto s = dimStat(S_DIM);
        // Static inside a procedure has the same node as Dim, and the flag is the only difference.
        s->flag = true;
        return s;
    }
    case TK_REDIM:
        advance();
        return dimStat(S_REDIM);
    case TK_CONST:
        return constStat();
    case TK_OPEN:
        return openStat();
    case TK_CLOSE:
        return closeStat();
    case TK_LINE:
        if (peek().tok == TK_INPUT)
            return lineInputStat();
        break;
    case TK_INPUT:
        if (peek().tok == TK_HASH)
            return inputStat();
        break;
    case TK_GET:
    case TK_PUT:
        if (peek().tok == TK_HASH)
            return getPutStat();
        break;
    case TK_NAME: {
        std::string word = lowerCase(m_tok.text);
        // Seek and LSet are plain names, so the next token decides: "Seek #1, 5" is the statement,
        // while "Seek(1)" goes on as a name. "lset = 3" and "lset(1) = 3" likewise remain
        // assignments.
        if (word == "seek" && peek().tok == TK_HASH)
            return seekStat();
        if ((word == "lset" || word == "rset") && !m_tok.suffix && (peek().tok == TK_NAME || peek().tok == TK_DOT))
            return lsetStat();
        break;
    }
    case TK_WRITE:
        if (peek().tok == TK_HASH) {
            // Write # has nearly the form of Input #, so inputStat() reads both; it looks at the
            // keyword itself, and here only the kind is corrected.
            auto s = inputStat();
            s->kind = S_WRITE;
            return s;
        }
        break;
    case TK_GOTO:
    case TK_GOSUB: {
        auto s = make(check(TK_GOTO) ? S_GOTO : S_GOSUB);
        advance();
        s->label = label();
        return s;
    }
    case TK_RETURN:
        if (peek().tok == TK_EOL || peek().tok == TK_EOF_ || peek().tok == TK_COLON || peek().tok == TK_ELSE) {
            advance();
            return make(S_RETURN);
        }
        break;
    case TK_END: {
        advance();
        return make(S_END);
    }
    case TK_STOP:
        if (peek().tok == TK_EOL || peek().tok == TK_EOF_ || peek().tok == TK_COLON) {
            advance();
            return make(S_STOP);
        }
        break;
    case TK_ERASE: {
        advance();
        auto s = make(S_ERASE);
        do {
            auto e = newExpr(E_NAME, line);
            e->name = name(&e->suffix);
            s->list.push_back(std::move(e));
        } while (accept(TK_COMMA));
        return s;
    }
    case TK_ERROR: {
        if (peek().tok == TK_LPAREN)
            break;
        advance();
        auto s = make(S_ERROR);
        s->e1 = expr();
        return s;
    }
    case TK_CALL: {
        advance();
        auto s = make(S_CALL);
        ExprP target = postfix();
        if (target->kind != E_NAME && target->kind != E_MEMBER)
            fail("Expected a Sub or Function after Call");
        // postfix() has read "Foo(1, 2)" as a name with arguments. They move to the statement and
        // hasArgs is cleared, so that the target is the bare name, as in a call written without
        // Call.
        s->list = std::move(target->args);
        target->hasArgs = false;
        s->target = std::move(target);
        return s;
    }
    case TK_LET:
    case TK_SET:
        // Let and Set leave no trace in the tree: "Set a = b" gives the same node as "a = b".
        advance();
        break;
    default:
        break;
    }
    return nameStat();
}

// namestat -> postfix '=' expr | postfix [arglist]      (assignment or call)
StmtP Parser::nameStat()
{
    int line = m_tok.line;
    // A dot may begin a statement only inside With, as in ".x = 1".
    if (!isName() && !(check(TK_DOT) && m_withDepth > 0))
        fail("Expected a statement but found " + describe(m_tok));
    // "Debug.Print"
    if (m_tok.tok == TK_NAME && lowerCase(m_tok.text) == "debug" && peek().tok == TK_DOT) {
        advance();
        advance();
        if (!accept(TK_PRINT))
            fail("Expected Debug.Print");
        auto s = printStat(true);
        s->flag2 = true;
        return s;
    }
    // "name (x), y": a space before the parenthesis starts the argument list.
    bool spaceParen = false;
    {
        const Token& p = peek();
        spaceParen = isName() && p.tok == TK_LPAREN && p.spaceBefore;
    }
    auto s = std::make_unique<Stmt>();
    s->line = line;
    // What follows the name is read as a full expression, not just as the parenthesised part: "Foo
    // (1) + 2, y" passes 1 + 2 and y.
    if (spaceParen) {
        auto target = newExpr(E_NAME, line);
        target->name = name(&target->suffix);
        // Could still be "a (1) = 2".
        ExprP first = expr();
        if (check(TK_EQ) && first->kind != E_BINARY) {
            // Reparse as an element assignment: first is the parenthesised index.
            advance();
            target->hasArgs = true;
            if (first->paren)
                first->paren = false;
            target->args.push_back(std::move(first));
            s->kind = S_ASSIGN;
            s->target = std::move(target);
            s->e1 = expr();
            return s;
        }
        s->kind = S_CALL;
        s->target = std::move(target);
        s->list.push_back(std::move(first));
        while (accept(TK_COMMA)) {
            // A comma with no value behind it still takes up a place: "Foo (1), , 3" gives three
            // arguments with the middle one missing, and a trailing comma adds a missing one at
            // the end.
            if (check(TK_COMMA) || atEndOfStatement()) {
                auto m = std::make_unique<Expr>();
                m->kind = E_MISSING;
                s->list.push_back(std::move(m));
            } else {
                s->list.push_back(argument());
            }
        }
        return s;
    }
    // Read with postfix() because expr() would take the "=" of an assignment as a comparison and
    // swallow the right side with it.
    ExprP target = postfix();
    if (accept(TK_EQ)) {
        s->kind = S_ASSIGN;
        s->target = std::move(target);
        s->e1 = expr();
        return s;
    }
    s->kind = S_CALL;
    // "Foo(1, 2)" alone on the line is a call: the arguments found by postfix() become those of
    // the statement. A bare "Foo" takes the same way with an empty list.
    if (atEndOfStatement()) {
        s->list = std::move(target->args);
        target->hasArgs = false;
        s->target = std::move(target);
        return s;
    }
    // A name that already has its arguments in parentheses cannot take a second list, so "Foo(1)
    // 2" stops here.
    if (target->hasArgs)
        fail("Expected '=' or the end of the statement but found " + describe(m_tok));
    s->target = std::move(target);
    argList(s->list, TK_EOL);
    return s;
}

// arg -> expr | name ':=' expr | '#' expr
ExprP Parser::argument()
{
    if (accept(TK_HASH)) {
        auto f = newExpr(E_FILENUM, m_tok.line);
        f->a = expr();
        return f;
    }
    // The second token has to be seen before the name is used up: "x := 1" is a named argument,
    // while in "x + 1" the name begins an expression.
    if (isName() && peek().tok == TK_COLONEQ) {
        auto n = newExpr(E_NAMED, m_tok.line);
        n->name = name();
        advance();
        n->a = expr();
        return n;
    }
    return expr();
}

// arglist -> [arg] {',' [arg]}    (up to closer or the end of the statement)
void Parser::argList(std::vector<ExprP>& args, Tok closer)
{
    auto missing = [&] {
        auto m = newExpr(E_MISSING, m_tok.line);
        return m;
    };
    // With TK_EOL as closer any end of a statement ends the list, including a colon or an Else. An
    // empty list gives no arguments, not one missing argument.
    if (check(closer) || (closer == TK_EOL && atEndOfStatement()))
        return;
    for (;;) {
        if (check(TK_COMMA))
            args.push_back(missing());
        else {
            args.push_back(argument());
        }
        if (!accept(TK_COMMA))
            break;
        // A comma directly before the end stands for one more, missing, argument: "f(1,)" gives
        // two. One at the start does the same through the test above: "f(,2)" gives a missing one
        // and 2.
        if (check(closer) || (closer == TK_EOL && atEndOfStatement())) {
            args.push_back(missing());
            break;
        }
    }
}

// ifstat -> IF expr THEN EOL block {ELSEIF expr THEN EOL block} [ELSE EOL block] END IF
//         | IF expr THEN simplestats [ELSE simplestats]
StmtP Parser::ifStat()
{
    auto s = newStmt(S_IF, m_tok.line);
    advance();
    s->conds.push_back(expr());
    expect(TK_THEN);
    // The token behind Then alone decides the form: with the line at its end a block follows that
    // needs End If, with anything else the whole If stands on this line.
    if (!check(TK_EOL) && !check(TK_EOF_)) {
        // single-line If: statements up to the end of the line
        auto simple = [&]() {
            Block b;
            // "If a Then 100 Else 200" is short for two jumps. Without this test statement() would
            // read 100 as a label being defined here.
            if (check(TK_INTLIT)) {
                auto g = newStmt(S_GOTO, m_tok.line);
                g->label = std::to_string(m_tok.ival);
                advance();
                b.push_back(std::move(g));
                return b;
            }
            for (;;) {
                b.push_back(statement());
                if (!accept(TK_COLON))
                    break;
                // Allows a colon at the end of the branch, after which statement() would find
                // nothing to read.
                if (check(TK_EOL) || check(TK_EOF_) || check(TK_ELSE))
                    break;
            }
            return b;
        };
        s->blocks.push_back(simple());
        if (accept(TK_ELSE))
            s->blocks.push_back(simple());
        if (!check(TK_EOL) && !check(TK_EOF_))
            fail("Expected the end of the line after a single-line If");
        return s;
    }
    // blocks[k] belongs to conds[k]. An Else adds one more block without a condition, so blocks is
    // then one longer than conds; the single-line form above keeps the same rule.
    s->blocks.push_back(block({TK_ELSEIF, TK_ELSE, TK_END}));
    for (;;) {
        if (accept(TK_ELSEIF)) {
            s->conds.push_back(expr());
            expect(TK_THEN);
            s->blocks.push_back(block({TK_ELSEIF, TK_ELSE, TK_END}));
            continue;
        }
        if (accept(TK_ELSE)) {
            s->blocks.push_back(block({TK_END}));
            if (!check(TK_END))
                fail("Expected End If");
        }
        break;
    }
    expect(TK_END);
    expect(TK_IF, "'End If'");
    return s;
}

// selectstat -> SELECT CASE expr EOL {CASE caselist EOL block} [CASE ELSE EOL block] END SELECT
// caselist -> caseitem {',' caseitem};  caseitem -> expr [TO expr] | IS relop expr
StmtP Parser::selectStat()
{
    auto s = newStmt(S_SELECT, m_tok.line);
    advance();
    expect(TK_CASE);
    s->e1 = expr();
    endOfStatement();
    skipNewlines();
    bool sawElse = false;
    // cases and blocks grow together, one entry each per Case, and Case Else is the entry whose
    // item list is empty. "Case 1 To 5, 8, Is > 20" makes one entry with three items.
    while (accept(TK_CASE)) {
        if (sawElse)
            fail("Case after Case Else");
        std::vector<CaseItem> items;
        if (accept(TK_ELSE)) {
            sawElse = true;
        } else {
            do {
                CaseItem it;
                // Is has to be taken before expr() runs, since it is also a binary operator and
                // cannot begin an expression.
                if (accept(TK_IS)) {
                    Tok r = m_tok.tok;
                    if (r != TK_EQ && r != TK_NE && r != TK_LT && r != TK_GT && r != TK_LE && r != TK_GE)
                        fail("Expected a comparison after Case Is");
                    advance();
                    it.rel = r;
                    it.a = expr();
                } else {
                    it.a = expr();
                    if (accept(TK_TO)) {
                        // The token TK_TO in rel marks a range from a to b. For a single value
                        // neither rel nor b is set here.
                        it.rel = TK_TO;
                        it.b = expr();
                    }
                }
                items.push_back(std::move(it));
            } while (accept(TK_COMMA));
        }
        s->cases.push_back(std::move(items));
        s->blocks.push_back(block({TK_CASE, TK_END}));
    }
    expect(TK_END);
    expect(TK_SELECT, "'End Select'");
    return s;
}

// forstat -> FOR name '=' expr TO expr [STEP expr] block NEXT [name]
//          | FOR EACH name IN expr block NEXT [name]
StmtP Parser::forStat()
{
    auto s = std::make_unique<Stmt>();
    s->line = m_tok.line;
    advance();
    if (accept(TK_EACH)) {
        s->kind = S_FOREACH;
        s->target = postfix();
        expect(TK_IN);
        s->e1 = expr();
    } else {
        s->kind = S_FOR;
        s->target = postfix();
        // For Each accepts what postfix() reads, but a counting loop needs a bare variable: "For
        // a(1) = ..." and "For r.x = ..." are refused.
        if (s->target->kind != E_NAME || s->target->hasArgs)
            fail("The For variable is a plain variable");
        expect(TK_EQ);
        s->e1 = expr();
        expect(TK_TO);
        s->e2 = expr();
        if (accept(TK_STEP))
            s->e3 = expr();
    }
    endOfStatement();
    s->blocks.push_back(block({TK_NEXT}));
    expect(TK_NEXT);
    // Cleared as soon as the Next made from a comma has been used up, and before the test for
    // another comma below, which may set it again for the next outer loop.
    m_pendingNext = false;
    if (isName()) {
        char suf;
        std::string n = name(&suf);
        if (lowerCase(n) != lowerCase(s->target->name))
            fail("Next " + n + " does not match For " + s->target->name);
        // "Next j, i" closes two loops: leave ", i" as a Next for the outer one.
        if (check(TK_COMMA)) {
            // For "Next j, i" the inner loop returns with m_tok as a Next and i behind it. The
            // outer block sees m_pendingNext, skips its end-of-statement check and stops at that
            // Next as its ender; the outer forStat() then compares i with its own variable.
            // Without an enclosing For the Next cannot begin a statement and is reported.
            m_tok.tok = TK_NEXT;
            m_pendingNext = true;
        }
    }
    return s;
}

// dostat -> DO [(WHILE|UNTIL) expr] block LOOP [(WHILE|UNTIL) expr]
StmtP Parser::doStat()
{
    auto s = newStmt(S_DO, m_tok.line);
    advance();
    if (check(TK_WHILE) || check(TK_UNTIL)) {
        s->sub = m_tok.tok;
        advance();
        s->e1 = expr();
    }
    endOfStatement();
    s->blocks.push_back(block({TK_LOOP}));
    expect(TK_LOOP);
    if (check(TK_WHILE) || check(TK_UNTIL)) {
        // e1 is set only when a condition stood behind Do, so this refuses a loop with one at both
        // ends. The flag set below tells a condition tested after the body from one tested before
        // it.
        if (s->e1)
            fail("A Do loop has one condition");
        s->sub = m_tok.tok;
        s->flag = true;
        advance();
        s->e1 = expr();
    }
    return s;
}

// whilestat -> WHILE expr block WEND
StmtP Parser::whileStat()
{
    // While ... Wend becomes the same node as Do While ... Loop, so later stages need no separate
    // kind for it.
    auto s = newStmt(S_DO, m_tok.line);
    s->sub = TK_WHILE;
    advance();
    s->e1 = expr();
    endOfStatement();
    s->blocks.push_back(block({TK_WEND}));
    expect(TK_WEND);
    return s;
}

// exitstat -> EXIT (FOR|DO|SUB|FUNCTION)
StmtP Parser::exitStat()
{
    auto s = newStmt(S_EXIT, m_tok.line);
    advance();
    if (!(check(TK_FOR) || check(TK_DO) || check(TK_SUB) || check(TK_FUNCTION) || check(TK_WHILE)))
        fail("Expected For, Do, Sub or Function after Exit");
    s->sub = m_tok.tok;
    advance();
    return s;
}

// onstat -> ON ERROR (GOTO (label | 0) | RESUME NEXT)
//         | ON expr (GOTO | GOSUB) label {',' label}
StmtP Parser::onStat()
{
    auto s = newStmt(S_ONERROR, m_tok.line);
    advance();
    // "On Error GoTo" and "On Error(n) GoTo a, b" both begin with Error; a parenthesis behind it
    // means the name is part of an expression, and the statement is a computed jump.
    if (!(check(TK_ERROR) && peek().tok != TK_LPAREN)) {
        s->kind = S_ONGOTO;
        s->e1 = expr();
        if (accept(TK_GOSUB))
            s->flag = true;
        else
            expect(TK_GOTO, "GoTo or GoSub after On expression");
        // The order of the labels counts, as the value of the expression selects among them by
        // position.
        do
            s->labels.push_back(label());
        while (accept(TK_COMMA));
        return s;
    }
    expect(TK_ERROR, "'Error' after On");
    if (accept(TK_RESUME)) {
        expect(TK_NEXT);
        // The modes are those of the ONERR instruction: 0 jumps to the label, 1 turns the handler
        // off, 2 resumes with the next statement.
        s->onErrorMode = 2;
        return s;
    }
    expect(TK_GOTO);
    if (check(TK_INTLIT)) {
        if (m_tok.ival == 0)
            s->onErrorMode = 1;
        else
            s->label = std::to_string(m_tok.ival);
        advance();
    } else if (check(TK_MINUS)) {
        advance();
        expect(TK_INTLIT);
        s->onErrorMode = 1;
    } else {
        s->label = lowerCase(name());
    }
    return s;
}

// resumestat -> RESUME [NEXT | label | 0]
StmtP Parser::resumeStat()
{
    auto s = newStmt(S_RESUME, m_tok.line);
    advance();
    // As in the RESUME instruction, 1 goes on with the next statement and 2 jumps to a label. A
    // bare Resume and "Resume 0" leave the mode as a new node has it, for trying the failed
    // statement again.
    if (accept(TK_NEXT))
        s->resumeMode = 1;
    else if (check(TK_INTLIT)) {
        if (m_tok.ival != 0) {
            s->resumeMode = 2;
            s->label = std::to_string(m_tok.ival);
        }
        advance();
    } else if (isName()) {
        s->resumeMode = 2;
        s->label = lowerCase(name());
    }
    return s;
}

// printstat -> PRINT ['#' expr ','] {expr [';'|',']}
StmtP Parser::printStat(bool debug)
{
    auto s = newStmt(S_PRINT, m_tok.line);
    if (!debug && accept(TK_HASH)) {
        s->e1 = expr();
        // "Print #1" without a comma is allowed only when nothing else follows, and then prints no
        // items.
        if (!accept(TK_COMMA))
            endOfStatement();
    }
    // list and seps stay the same length, with seps[k] the separator behind list[k]. "Print a;;b"
    // gives a, a missing item and b with the separators ; and ; and TK_EOF_. A last entry other
    // than TK_EOF_ means the statement ended in a separator.
    while (!atEndOfStatement()) {
        if (check(TK_SEMI) || check(TK_COMMA)) {
            // an empty item: only the separator
            auto e = std::make_unique<Expr>();
            e->kind = E_MISSING;
            s->list.push_back(std::move(e));
        } else {
            s->list.push_back(expr());
        }
        if (check(TK_SEMI) || check(TK_COMMA)) {
            s->seps.push_back(m_tok.tok);
            advance();
        } else {
            s->seps.push_back(TK_EOF_);
            // Two items with no separator between them end the loop here, and the caller then
            // refuses the rest of the line.
            break;
        }
    }
    return s;
}

// withstat -> WITH expr EOL block END WITH
StmtP Parser::withStat()
{
    auto s = newStmt(S_WITH, m_tok.line);
    advance();
    // Read before m_withDepth goes up, so in a nested "With .Pos" the dot still means the object
    // of the outer block.
    s->e1 = expr();
    endOfStatement();
    ++m_withDepth;
    s->blocks.push_back(block({TK_END}));
    --m_withDepth;
    expect(TK_END);
    expect(TK_WITH, "'End With'");
    return s;
}

// lsetstat -> (LSET | RSET) postfix '=' expr
StmtP Parser::lsetStat()
{
    auto s = newStmt(S_LSET, m_tok.line);
    // RSet shares the node of LSet, and the flag tells them apart. The word has to be read before
    // advance() replaces it.
    s->flag = lowerCase(m_tok.text) == "rset";
    advance();
    s->target = postfix();
    expect(TK_EQ);
    s->e1 = expr();
    return s;
}

// dimstat -> (DIM|REDIM [PRESERVE]) decllist
StmtP Parser::dimStat(StmtKind kind)
{
    auto s = newStmt(kind, m_tok.line);
    if (kind == S_REDIM && accept(TK_PRESERVE))
        s->flag = true;
    declList(s->decls, true);
    // Checked after the whole list is read, since varDecl() also accepts the forms without bounds
    // that Dim needs.
    if (kind == S_REDIM)
        for (auto& d : s->decls)
            if (!d.isArray || d.bounds.empty())
                fail("ReDim needs the new bounds of an array");
    return s;
}

// conststat -> CONST constlist
StmtP Parser::constStat()
{
    auto s = newStmt(S_CONST, m_tok.line);
    advance();
    constList(s->decls);
    return s;
}

// openstat -> OPEN expr FOR (INPUT|OUTPUT|APPEND|BINARY|RANDOM) [ACCESS ...] AS ['#'] expr [LEN '=' expr]
StmtP Parser::openStat()
{
    auto s = newStmt(S_OPEN, m_tok.line);
    advance();
    s->e1 = expr();
    expect(TK_FOR);
    if (check(TK_INPUT) || check(TK_OUTPUT) || check(TK_APPEND) || check(TK_BINARY)) {
        s->sub = m_tok.tok;
        advance();
    } else if (isName() && lowerCase(m_tok.text) == "random") {
        // Random files are opened as Binary with the flag set. The record length from "Len = n"
        // goes to e3, which stays null when it is not given.
        s->sub = TK_BINARY;
        s->flag = true;
        advance();
    } else {
        fail("Expected Input, Output, Append or Binary");
    }
    // "Access Read Write" and "Lock ..." are accepted and ignored.
    while (isName() && !check(TK_NAME))
        advance();
    // Each round takes one of these words and a Write behind it, because Write is a keyword and
    // not a plain name: "Access Read Write" is gone after two rounds.
    while (check(TK_NAME)
        && (lowerCase(m_tok.text) == "access" || lowerCase(m_tok.text) == "read" || lowerCase(m_tok.text) == "shared"
            || lowerCase(m_tok.text) == "lock")) {
        advance();
        if (check(TK_WRITE))
            advance();
    }
    expect(TK_AS);
    accept(TK_HASH);
    s->e2 = expr();
    if (check(TK_NAME) && lowerCase(m_tok.text) == "len") {
        advance();
        expect(TK_EQ);
        s->e3 = expr();
    }
    return s;
}

// closestat -> CLOSE [['#'] expr {',' ['#'] expr}]
StmtP Parser::closeStat()
{
    auto s = newStmt(S_CLOSE, m_tok.line);
    advance();
    // "Close" alone leaves the list empty, which is how the form without file numbers is kept. The
    // "#" is optional before each number.
    while (!atEndOfStatement()) {
        accept(TK_HASH);
        s->list.push_back(expr());
        if (!accept(TK_COMMA))
            break;
    }
    return s;
}

// lineinputstat -> LINE INPUT '#' expr ',' postfix
StmtP Parser::lineInputStat()
{
    auto s = newStmt(S_LINEINPUT, m_tok.line);
    // Two steps, for Line and for Input: statement() has only looked ahead at the second.
    advance();
    advance();
    expect(TK_HASH);
    s->e1 = expr();
    expect(TK_COMMA);
    s->target = postfix();
    return s;
}

// inputstat -> (INPUT|WRITE) '#' expr ',' postfix {',' postfix}
StmtP Parser::inputStat()
{
    auto s = newStmt(S_INPUT, m_tok.line);
    // Remembered before the keyword is used up, as the two statements differ further down: Input
    // needs a comma and reads into variables, so its items are postfix forms; Write may stand
    // without items and takes any expression.
    bool isWrite = check(TK_WRITE);
    advance();
    expect(TK_HASH);
    s->e1 = expr();
    if (!accept(TK_COMMA)) {
        if (!isWrite)
            fail("Expected ',' after the file number");
        return s;
    }
    do {
        s->list.push_back(isWrite ? expr() : postfix());
    } while (accept(TK_COMMA));
    return s;
}

// getputstat -> (GET|PUT) '#' expr ',' [expr] ',' expr
StmtP Parser::getPutStat()
{
    auto s = newStmt(check(TK_GET) ? S_GET : S_PUT, m_tok.line);
    advance();
    expect(TK_HASH);
    s->e1 = expr();
    expect(TK_COMMA, "',' after the file number");
    // The position may be left out while its commas stay: "Get #1, , x" gives a null e2.
    if (!check(TK_COMMA))
        s->e2 = expr();
    expect(TK_COMMA, "',' before the variable");
    s->target = expr();
    return s;
}

// seekstat -> SEEK '#' expr ',' expr
StmtP Parser::seekStat()
{
    auto s = newStmt(S_SEEK, m_tok.line);
    advance();
    expect(TK_HASH);
    s->e1 = expr();
    expect(TK_COMMA, "',' after the file number");
    s->e2 = expr();
    return s;
}

// Binary operator precedence, lowest first:
// Imp, Eqv, Xor, Or, And, (Not), comparisons, &, + -, Mod, \, * /, (unary -), ^
static int binaryPrec(Tok t)
{
    // A higher number binds tighter, and 0 means the token is no binary operator, which ends an
    // expression. 6 and 13 are left free here for unary(), which uses them for Not and for the
    // signs.
    switch (t) {
    case TK_IMP:
        return 1;
    case TK_EQV:
        return 2;
    case TK_XOR:
        return 3;
    case TK_OR:
        return 4;
    case TK_AND:
        return 5;
    case TK_EQ:
    case TK_NE:
    case TK_LT:
    case TK_GT:
    case TK_LE:
    case TK_GE:
    case TK_LIKE:
    case TK_IS:
        return 7;
    case TK_AMP:
        return 8;
    case TK_PLUS:
    case TK_MINUS:
        return 9;
    case TK_MOD:
        return 10;
    case TK_BSLASH:
        return 11;
    case TK_STAR:
    case TK_SLASH:
        return 12;
    case TK_CARET:
        return 14;
    default:
        return 0;
    }
}

// expr -> unary {binop unary}     (precedence climbing over the table above)
ExprP Parser::expr(int minPrec)
{
    // The parser, the code generator and the tree's destructor recurse
    // over nesting: bound it well inside the C stack.
    // A chain a + b + c ... is read here in a loop, not by recursion: it
    // is as deep as it is long only down its left side, which they walk
    // in a loop too.
    DepthGuard guard(*this);
    ExprP left = unary();
    for (;;) {
        int prec = binaryPrec(m_tok.tok);
        // An operator of the same precedence ends the inner call too, which makes operators group
        // to the left: in "a - b - c" the right side is read with expr(9), stops at the second
        // minus, and the loop builds (a - b) - c. In "1 + 2 * 3" the star has 12, more than 9, and
        // goes to the right side.
        if (prec == 0 || prec <= minPrec)
            return left;
        auto e = newExpr(E_BINARY, m_tok.line);
        e->op = m_tok.tok;
        advance();
        e->a = std::move(left);
        // ^ binds tighter than a unary minus on its right: 2 ^ -1 works.
        e->b = expr(prec);
        left = std::move(e);
    }
}

// unary -> NOT expr(6) | '-' expr(13) | '+' expr(13) | postfix
ExprP Parser::unary()
{
    if (check(TK_NOT) || check(TK_MINUS) || check(TK_PLUS)) {
        auto e = newExpr(E_UNARY, m_tok.line);
        e->op = m_tok.tok;
        advance();
        // The limit decides how far the operand reaches. "-2 ^ 2" takes the power in, as 14 is
        // above 13, and means -(2 ^ 2). "Not a = b" takes the comparison in, as 7 is above 6, but
        // "Not a And b" stops at And, which has 5.
        e->a = expr(e->op == TK_NOT ? 6 : 13);
        // A unary plus changes nothing, so its operand is returned and the node dropped.
        if (e->op == TK_PLUS)
            return std::move(e->a);
        return e;
    }
    return postfix();
}

// postfix -> primary { '(' arglist ')' | '.' name }
ExprP Parser::postfix()
{
    ExprP e = primary();
    for (;;) {
        // A name or member takes one argument list at most, and a name in parentheses takes none.
        // In "a(1).b(2)" each list belongs to its own node, since the dot starts a new member.
        if (check(TK_LPAREN) && (e->kind == E_NAME || e->kind == E_MEMBER) && !e->hasArgs && !e->paren) {
            advance();
            e->hasArgs = true;
            argList(e->args, TK_RPAREN);
            expect(TK_RPAREN);
            continue;
        }
        // inside With, "F .x" passes the With object's x to F
        if (check(TK_DOT) && e->kind != E_INT && e->kind != E_FLOAT && e->kind != E_STR
            && !(m_withDepth > 0 && m_tok.spaceBefore && e->kind != E_WITH)) {
            advance();
            auto m = newExpr(E_MEMBER, m_tok.line);
            // Behind a dot every keyword can be a field name, not only the soft ones, as no
            // statement can begin there. Its name then comes from the token table, not from the
            // source text.
            if (isName() || (m_tok.tok >= FIRST_KEYWORD && m_tok.tok < TK_COUNT)) {
                m->name = m_tok.tok == TK_NAME ? m_tok.text : tokenText[m_tok.tok];
                m->suffix = m_tok.suffix;
                advance();
            } else {
                fail("Expected a field name after '.'");
            }
            m->a = std::move(e);
            e = std::move(m);
            continue;
        }
        return e;
    }
}

// primary -> number | string | date | TRUE | FALSE | NOTHING | name | '(' expr ')' | '.' (in With)
ExprP Parser::primary()
{
    auto e = std::make_unique<Expr>();
    e->line = m_tok.line;
    switch (m_tok.tok) {
    case TK_INTLIT:
        e->kind = E_INT;
        e->ival = m_tok.ival;
        e->suffix = m_tok.suffix;
        advance();
        return e;
    case TK_FLOATLIT:
        e->kind = E_FLOAT;
        e->fval = m_tok.fval;
        e->suffix = m_tok.suffix;
        advance();
        return e;
    case TK_STRLIT:
        e->kind = E_STR;
        e->name = m_tok.text;
        advance();
        return e;
    case TK_TRUE:
    case TK_FALSE:
        e->kind = E_BOOL;
        // True is -1, all bits set, the same value that Value::setBool stores, so that the bitwise
        // Not turns it into 0.
        e->ival = check(TK_TRUE) ? -1 : 0;
        advance();
        return e;
    case TK_NOTHING:
        e->kind = E_NOTHING;
        advance();
        return e;
    case TK_DATELIT:
        e->kind = E_DATE;
        e->ival = m_tok.ival;
        e->fval = m_tok.fval;
        advance();
        return e;
    case TK_DOT:
        // ".name" inside With: the member of the With object (postfix reads it)
        if (m_withDepth == 0)
            fail("'.' outside a With block");
        e->kind = E_WITH;
        // The number of the With block counted from 0 at the outermost, so that the dot is tied to
        // the innermost block open here. The dot itself is not used up: postfix() finds it behind
        // this node and reads the name.
        e->ival = m_withDepth - 1;
        return e;
    case TK_LPAREN: {
        advance();
        ExprP inner = expr();
        expect(TK_RPAREN);
        // The mark keeps "(a)(1)" from being read as a call or an element of a; postfix() tests it
        // before it takes an argument list.
        inner->paren = true;
        return inner;
    }
    default:
        break;
    }
    if (isName()) {
        e->kind = E_NAME;
        e->name = m_tok.text;
        e->suffix = m_tok.suffix;
        advance();
        return e;
    }
    fail("Expected an expression but found " + describe(m_tok));
}

} // namespace

// The only entry to the parser from outside. It gives back the tree of the whole text or throws
// CompileError with the line of the first error, so a caller does not see a partly filled module.
// With allowStatements false, a statement outside a procedure is such an error.
ModuleAst parseModule(std::string_view text, bool allowStatements)
{
    Parser p(text, allowStatements);
    return p.module();
}

} // namespace vtbeng
