// Parser of the BASIC engine: a module's tokens to a syntax tree.
//
// The tree is what the code generator (bcode.cpp) walks; it keeps each
// statement's line for errors and stepping.  Names are resolved by the code
// generator, not here: "a(1)" is an array element or a call depending on
// what a is.
#pragma once

#include "blex.h"
#include "bobject.h"

#include <memory>
#include <vector>

namespace vtbeng {

enum ExprKind : uint8_t {
    E_INT,
    E_FLOAT,
    E_STR,
    E_BOOL,
    E_NOTHING,
    E_NAME,    // name [ '(' args ')' ]
    E_MEMBER,  // base '.' name [ '(' args ')' ]
    E_UNARY,   // op a
    E_BINARY,  // a op b
    E_MISSING, // an omitted argument: f(1, , 3)
    E_FILENUM, // '#' expr, as an argument of the file functions
    E_DATE,    // #date#: ival year * 10000 + month * 100 + day (0: none), fval seconds
    E_WITH,    // the object of a With block, before '.name'; ival its nesting depth
    E_NAMED,   // name ':=' a, a named argument
};

struct Expr;
using ExprP = std::unique_ptr<Expr>;

struct Expr {
    ExprKind kind;
    int line = 0;
    Tok op = TK_EOF_;
    char suffix = 0;
    bool hasArgs = false; // name() as opposed to name
    bool paren = false;   // written in parentheses: passed ByVal
    int64_t ival = 0;
    double fval = 0;
    std::string name; // E_NAME, E_MEMBER; E_STR's text
    std::vector<ExprP> args;
    ExprP a, b;

    Expr() = default;
    Expr(const Expr&) = delete;
    Expr& operator=(const Expr&) = delete;
    // a long chain a + b + c ... hangs down its left side: freed in a loop
    ~Expr()
    {
        ExprP left = std::move(a);
        while (left && left->a)
            left = std::move(left->a);
    }
};

struct TypeSpec {
    VType type = T_VARIANT;
    int fixLen = 0;      // String * n
    std::string recName; // user Type
    bool given = false;  // As ... or a suffix was written
};

struct Bound {
    ExprP lo, hi; // lo may be null: Option Base
};

struct VarDecl {
    std::string name;
    char suffix = 0;
    int line = 0;
    TypeSpec type;
    bool isArray = false;      // name() or name(bounds)
    std::vector<Bound> bounds; // empty for a dynamic array
    ExprP init;                // Const value
};

struct Param {
    std::string name;
    char suffix = 0;
    bool byVal = false;
    bool optional = false;
    bool isArray = false;    // name()
    bool paramArray = false; // ParamArray name(): the extra arguments
    TypeSpec type;
    ExprP def; // Optional default
};

enum StmtKind : uint8_t {
    S_ASSIGN,
    S_CALL,
    S_IF,
    S_SELECT,
    S_FOR,
    S_FOREACH,
    S_DO,
    S_EXIT,
    S_GOTO,
    S_LABEL,
    S_ONERROR,
    S_RESUME,
    S_PRINT,
    S_DIM,
    S_REDIM,
    S_CONST,
    S_OPEN,
    S_CLOSE,
    S_LINEINPUT,
    S_INPUT,
    S_WRITE,
    S_END,
    S_ERASE,
    S_ERROR,
    S_GOSUB,
    S_RETURN,
    S_STOP,
    S_GET,
    S_PUT,
    S_SEEK,
    S_WITH,
    S_LSET,
    S_ONGOTO,
};

struct Stmt;
using StmtP = std::unique_ptr<Stmt>;
using Block = std::vector<StmtP>;

struct CaseItem {
    Tok rel = TK_EQ; // Case Is < x; TK_TO for a range
    ExprP a, b;
};

struct Stmt {
    StmtKind kind;
    int line = 0;
    Tok sub = TK_EOF_;  // Exit For/Do/Sub/Function; Do While/Until; file mode
    bool flag = false;  // Do: condition at Loop; Print: no newline; ReDim Preserve; Dim Static; Open: Random;
                        // RSet; On ... GoSub
    bool flag2 = false; // Print: Debug.Print
    std::string label;  // GoTo, label, On Error GoTo, Resume label
    std::vector<std::string> labels; // On n GoTo a, b, ...
    ExprP target;                    // assignment target, called expression, For variable
    ExprP e1, e2, e3, e4;            // value / from, to, step / file number, position ...
    std::vector<ExprP> list;         // call arguments, print items, close numbers
    std::vector<Tok> seps;           // Print separators after each item (';' ',' or EOF_)
    std::vector<VarDecl> decls;
    // If: conds[k] guards blocks[k]; a last block without cond is Else.
    std::vector<ExprP> conds;
    std::vector<Block> blocks;
    std::vector<std::vector<CaseItem>> cases; // Select: one list per block; empty: Case Else
    int onErrorMode = 0;                      // 0 GoTo label, 1 GoTo 0, 2 Resume Next
    int resumeMode = 0;                       // 0 Resume, 1 Resume Next, 2 Resume label
};

struct ProcDecl {
    std::string name;
    char suffix = 0;
    int line = 0;
    int endLine = 0;
    bool isFunction = false;
    bool isPrivate = false;
    bool isStatic = false; // Static Sub/Function: every local keeps its value between calls
    std::vector<Param> params;
    TypeSpec ret;
    Block body;
};

struct DeclareDecl {
    std::string name, lib, alias;
    char suffix = 0;
    int line = 0;
    bool isFunction = false;
    std::vector<Param> params;
    TypeSpec ret;
};

struct TypeDecl {
    std::string name;
    int line = 0;
    std::vector<VarDecl> fields;
};

// A module in the order of its text: module-level items are compiled in
// that order so a Const may use the Consts before it.
struct ModuleItem {
    enum Kind { Var, Const, Type, Declare, Proc } kind;
    bool global = false; // Global/Public: seen by other modules
    size_t index;
};

struct ModuleAst {
    bool optionExplicit = false;
    bool optionCompareText = false; // Option Compare Text: strings compare ignoring case
    int optionBase = 0;
    std::vector<ModuleItem> items;
    std::vector<VarDecl> vars;
    std::vector<VarDecl> consts;
    std::vector<TypeDecl> types;
    std::vector<DeclareDecl> declares;
    std::vector<ProcDecl> procs;
    Block statements; // statements outside any Sub (execute/evaluate texts)
};

// Parses a module; with allowStatements, statements outside Subs are kept
// (for texts given to execute).  Throws CompileError.
ModuleAst parseModule(std::string_view text, bool allowStatements);

} // namespace vtbeng
