#!/usr/bin/env python3
"""Generates the macro command vocabulary's code from the *.def files.

One declarative file per command family group (see README.md for the
format) is the single source of:
  - the stubs of VTMCALL32 (vtmcall32_commands.cpp) and their declarations
    (vtmcall32_commands.h),
  - the declaration files of the macro language (bas/<group>.bas),
  - the serving tools' dispatch tables (dispatch/<module>_macro.h),
  - the round-trip test's table of cases (vocabulary_cases.inc) and the
    recording handlers of its test tool (vocabulary_recorder.inc).

Usage: generate.py [--library NAME] OUTPUT_FOLDER DEF_FILE...
--library names the library that holds the stubs (VTMCALL32 unless given):
a module of its own, such as a tool built only for tests, generates its
stubs (<name>_commands.cpp/.h), declarations and dispatch tables apart
from the program's vocabulary.
Files are only rewritten when their content changes, so an unchanged
vocabulary rebuilds nothing.
"""

import os
import re
import struct
import sys


class VocabularyError(Exception):
    pass


# The library that holds the stubs and that the declarations name.
STUB_LIBRARY = "VTMCALL32"


# ---- The data model -------------------------------------------------------

# Slot kinds: request flags, the C parameter type, and the BASIC declaration.
KINDS = {
    "I": (0x0000, "LONG", "ByVal {} As Integer"),
    "L": (0x0000, "LONG", "ByVal {} As Long"),
    "F": (0x0000, "float", "ByVal {} As Single"),
    "D": (None, "double", "ByVal {} As Double"),
    "S": (0x5000, "const char*", "ByVal {} As String"),
    "In": (0x4000, "const void*", "{} As Any"),
    "Out": (0x2000, "void*", "{} As Any"),
    "InOut": (0x6000, "void*", "{} As Any"),
    "SOut": (0x3000, "char*", "ByVal {} As String"),
    "SInOut": (0x7000, "char*", "ByVal {} As String"),
}
POINTER_KINDS = {"S", "In", "Out", "InOut", "SOut", "SInOut"}


class Slot:
    """One argument slot of a request (or one parameter of a stub)."""

    def __init__(self, kind, name=None, size=None, optional=False, expr=None):
        self.kind = kind  # one of KINDS, or "const"
        self.name = name  # parameter it comes from (None for a constant)
        self.size = size  # C expression of the byte count, for block kinds
        self.optional = optional  # a null pointer sends a plain 0 slot
        self.expr = expr  # C expression of the value (constants, &param)


class Case:
    def __init__(self, values, cond, lets, slots):
        self.values = values  # list of ("eq", n) / ("ge", n) / ("lt", n)
        self.cond = cond  # extra C condition or None
        self.lets = lets  # [(ctype, name, init, call, orReturn)]
        self.slots = slots


class Command:
    def __init__(self, group, line):
        self.group = group
        self.line = line
        self.name = None
        self.number = None
        self.params = []  # Slots naming the stub's parameters
        self.module = None
        self.entry = None
        self.aliases = []
        self.local = False
        self.export = None  # return type of a module's own export
        self.note = None
        self.routes = []  # (cond, module, entry)
        self.served = []  # (module, entry) the program passes the request on to
        self.checks = []  # (cond, code, reason or None)
        self.select = None  # parameter name
        self.selectElse = None
        self.selectReason = None
        self.cases = []
        self.forward = None  # C call expression of another command
        self.records = []  # the statement's recorded forms

    def targets(self):
        seen = [(self.module, self.entry)]
        for _, m, e in self.routes:
            if (m, e) not in seen:
                seen.append((m, e))
        return seen


class Group:
    def __init__(self, name, path):
        self.name = name
        self.path = path
        self.constants = []  # (name, value text, comment)
        self.globals = []  # BASIC declaration texts
        self.types = []  # (name, [member declarations])
        self.commands = []
        self.comments = []


# ---- Reading the .def files ------------------------------------------------


def splitTop(text, sep=","):
    """Splits at sep outside parentheses and braces."""
    parts, depth, cur = [], 0, ""
    for ch in text:
        if ch in "({":
            depth += 1
        elif ch in ")}":
            depth -= 1
        if ch == sep and depth == 0:
            parts.append(cur.strip())
            cur = ""
        else:
            cur += ch
    if cur.strip():
        parts.append(cur.strip())
    return parts


def matchParen(text, start):
    depth = 0
    for i in range(start, len(text)):
        if text[i] in "({":
            depth += 1
        elif text[i] in ")}":
            depth -= 1
            if depth == 0:
                return i
    raise VocabularyError("unbalanced parentheses in: " + text)


def sizeExpr(text, params):
    """The notation's size ("8 x arg 2", "2 x count", "{C}") as C."""
    text = text.strip()
    if text.startswith("{") and text.endswith("}"):
        return text[1:-1].strip()

    def arg(m):
        n = int(m.group(1))
        if n < 1 or n > len(params):
            raise VocabularyError("no argument %d" % n)
        return params[n - 1].name

    text = re.sub(r"\barg\s*(\d+)", arg, text)
    text = re.sub(r"\s[x×]\s", " * ", text)
    return text


def parseSlot(text, params, index, forParams):
    text = text.strip()
    if re.fullmatch(r"-?(0x[0-9A-Fa-f]+|\d+)", text):
        return Slot("const", expr=text)
    m = re.fullmatch(r"(I|L|F)\s*\{(.*)\}", text)
    if m:  # a value computed by the stub
        return Slot(m.group(1), expr=m.group(2).strip())
    m = re.match(r"(SInOut|SOut|InOut|In|Out|S|I|L|F|D)(\??)", text)
    if not m:
        raise VocabularyError("unknown slot: " + text)
    kind, optional = m.group(1), m.group(2) == "?"
    rest = text[m.end():].strip()
    size = None
    if rest.startswith("("):
        end = matchParen(rest, 0)
        size = rest[1:end]
        rest = rest[end + 1:].strip()
    name = rest or None
    expr = None
    if name and name.startswith("{") and name.endswith("}"):  # an address the stub computes
        return Slot(kind, None, sizeExpr(size, params) if size is not None else None, optional, name[1:-1].strip())
    if name and name.startswith("&"):
        expr = name
        name = name[1:]
    if forParams:
        name = name or "arg%d" % (index + 1)
        slot = Slot(kind, name, None, optional)
        slot.rawSize = size
        return slot
    slot = Slot(kind, name, sizeExpr(size, params) if size is not None else None, optional, expr)
    if name and not any(p.name == name for p in params):
        raise VocabularyError("slot names no parameter: " + text)
    return slot


def parseSlotList(text, params, forParams):
    text = text.strip()
    if not (text.startswith("(") and text.endswith(")")):
        raise VocabularyError("expected a (slot, ...) list: " + text)
    return [parseSlot(t, params, i, forParams) for i, t in enumerate(splitTop(text[1:-1]))]


def parseCaseValues(text):
    values = []
    for word in text.replace(",", " ").split():
        if word.startswith(">="):
            values.append(("ge", int(word[2:], 0)))
        elif word.startswith("<"):
            values.append(("lt", int(word[1:], 0)))
        elif word == "*":
            values.append(("any", 0))
        else:
            values.append(("eq", int(word, 0)))
    return values


def parseLets(text):
    lets = []
    for part in [p.strip() for p in splitTop(text, ";") if p.strip()]:
        m = re.fullmatch(r"let\s+(\w+)\s+(\w+)\s*=\s*(-?\w+)\s+by\s+(.*?)(\s+or return)?", part)
        if not m:
            raise VocabularyError("bad let: " + part)
        lets.append((m.group(1), m.group(2), m.group(3), m.group(4), bool(m.group(5))))
    return lets


def parseCommandHead(cmd, text, module, entry):
    m = re.match(r"(Vt\w+)\s+(\d+|-)\s*", text)
    if not m:
        raise VocabularyError("bad command line")
    cmd.name = m.group(1)
    cmd.number = None if m.group(2) == "-" else int(m.group(2))
    rest = text[m.end():]
    if not rest.startswith("("):
        raise VocabularyError("expected the argument list")
    end = matchParen(rest, 0)
    slots = parseSlotList(rest[: end + 1], [], True)
    cmd.params = slots
    cmd.module, cmd.entry = module, entry
    words = rest[end + 1:].split()
    i = 0
    while i < len(words):
        w = words[i]
        if w == "module":
            cmd.module = words[i + 1]
            i += 2
        elif w == "entry":
            cmd.entry = words[i + 1]
            i += 2
        elif w == "alias":
            cmd.aliases.append(words[i + 1])
            i += 2
        elif w == "local":
            cmd.local = True
            cmd.note = " ".join(words[i + 1:]) or None
            i = len(words)
        elif w == "export":
            # The module's own export, called directly: no request, declared
            # from the module with its return type.
            if i + 1 >= len(words) or words[i + 1] not in ("Integer", "Long"):
                raise VocabularyError("export needs Integer or Long")
            cmd.local = True
            cmd.export = words[i + 1]
            i += 2
        else:
            raise VocabularyError("unknown word: " + w)
    # Plain rows: the slots are the parameters, and constants the stub
    # fills itself.
    for p in slots:
        if getattr(p, "rawSize", None) is not None:
            p.size = sizeExpr(p.rawSize, [q for q in slots if q.kind != "const"])
    cmd.layout = slots
    cmd.params = [p for p in slots if p.kind != "const" and p.expr is None]


def readDef(path):
    group = Group(os.path.splitext(os.path.basename(path))[0], path)
    module, entry = None, "MacroExecFunction"
    cmd = None
    with open(path, encoding="utf-8") as f:
        lines = f.readlines()
    for number, raw in enumerate(lines, 1):
        line = raw.rstrip("\n")
        stripped = line.split("#", 1)[0].rstrip()
        if not stripped.strip():
            continue
        try:
            if line[0] in " \t":
                if cmd is None:
                    raise VocabularyError("continuation without a command")
                parseDetail(cmd, stripped.strip())
                continue
            cmd = None
            words = stripped.split()
            if words[0] == "module":
                module = words[1]
                entry = words[3] if len(words) > 3 and words[2] == "entry" else "MacroExecFunction"
            elif words[0] == "const":
                m = re.fullmatch(r"const\s+(\w+)\s*=\s*([^']+?)\s*(?:'\s*(.*))?", stripped)
                if not m:
                    raise VocabularyError("bad constant")
                group.constants.append((m.group(1), m.group(2), m.group(3)))
            elif words[0] == "global":
                group.globals.append(stripped[len("global"):].strip())
            elif words[0] == "type":
                m = re.fullmatch(r"type\s+(\w+)\s*\((.*)\)", stripped)
                group.types.append((m.group(1), splitTop(m.group(2))))
            elif words[0].startswith("Vt"):
                if module is None:
                    raise VocabularyError("command before any module line")
                cmd = Command(group, number)
                parseCommandHead(cmd, stripped, module, entry)
                group.commands.append(cmd)
            else:
                raise VocabularyError("unknown line")
        except (VocabularyError, ValueError, IndexError, AttributeError) as e:
            raise VocabularyError("%s:%d: %s" % (path, number, e))
    return group


def parseDetail(cmd, text):
    m = re.fullmatch(r"served\s+(\w+)(?:\s+entry\s+(\w+))?", text)
    if m:
        cmd.served.append((m.group(1), m.group(2) or "MacroExecFunction"))
        return
    m = re.fullmatch(r"when\s+\{(.*)\}\s+module\s+(\w+)(?:\s+entry\s+(\w+))?", text)
    if m:
        cmd.routes.append((m.group(1), m.group(2), m.group(3) or "MacroExecFunction"))
        return
    m = re.fullmatch(r'check\s+\{(.*)\}\s+else\s+(-?\d+)(?:\s+"([^"\\]*)")?', text)
    if m:
        cmd.checks.append((m.group(1), int(m.group(2)), m.group(3)))
        return
    m = re.fullmatch(r'select\s+(\w+)\s+else\s+(-?\d+)(?:\s+"([^"\\]*)")?', text)
    if m:
        cmd.select, cmd.selectElse, cmd.selectReason = m.group(1), int(m.group(2)), m.group(3)
        return
    m = re.fullmatch(r"sends\s+(\(.*\))", text)
    if m:
        cmd.cases.append(Case([("any", 0)], None, [], parseSlotList(m.group(1), cmd.params, False)))
        return
    m = re.fullmatch(r'records\s+"(.*)"', text)
    if m:
        cmd.records.append(m.group(1))
        return
    m = re.fullmatch(r"calls\s+(.*)", text)
    if m:
        cmd.forward = m.group(1)
        return
    m = re.fullmatch(r"case\s+([^:{]*?)(?:\s+if\s+\{(.*?)\})?\s*:\s*(.*)", text)
    if m:
        body = m.group(3)
        lets, slots = "", body
        if ";" in body:
            lets, slots = body.rsplit(";", 1)
        cmd.cases.append(Case(parseCaseValues(m.group(1)), m.group(2), parseLets(lets), parseSlotList(slots.strip(), cmd.params, False)))
        return
    raise VocabularyError("unknown detail: " + text)


def plainLayout(cmd):
    """The slots of a command without cases: its parameters."""
    return [Slot(p.kind, p.name, p.size, p.optional, p.expr) for p in cmd.layout]


# Words of the macro language that cannot name a parameter of a Declare.
BASIC_KEYWORDS = set("""
access alias and any append as base binary boolean byref byte byval call case close compare const
currency date decimal declare dim do double each else elseif end enum eqv erase error event exit
explicit false for friend function get global gosub goto if imp implements in input integer is let
lib like line lock long loop me mod name new next not nothing object on open option optional or
output paramarray preserve print private property public put random redim rem resume return seek
select set shared single spc static step stop string sub tab then to true type typeof unlock until
variant wend while width with write xor
""".split())


# Functions of the macro language that recorded statements call.
BASIC_FUNCTIONS = {"rgb", "chr", "chr$"}


def recordedNames(form):
    """The names a recorded statement uses besides its command: string
    literals, comments, numbers and the printf fields are left out, and so
    are names completed by a field ("BLBM_%s")."""
    text = re.sub(r'"(?:[^"]|"")*"', "", form)
    text = text.split("'", 1)[0]
    m = re.match(r"\s*(Vt\w+)\s*\(", text)
    if m:
        text = text[m.end():]
    return [n for n in re.findall(r"(?<![%\w.])([A-Za-z_]\w*\$?)(?![\w%])", text)]


def checkRecords(groups):
    """Every name in a recorded statement is declared, so that a macro with
    Option Explicit runs the statement unchanged."""
    declared = set(BASIC_FUNCTIONS)
    for g in groups:
        declared.update(n.lower() for n, _, _ in g.constants)
        declared.update(re.match(r"(\w+)", d).group(1).lower() for d in g.globals)
    for g in groups:
        for c in g.commands:
            for form in c.records:
                if not any(form.startswith(n + "(") for n in [c.name] + c.aliases):
                    raise VocabularyError("%s:%d: %s: the recorded statement %s is not this command's"
                                          % (g.path, c.line, c.name, form))
                for n in recordedNames(form):
                    if n.lower() not in declared:
                        raise VocabularyError("%s:%d: %s: the recorded statement %s uses %s, which no declaration file declares"
                                              % (g.path, c.line, c.name, form, n))


def validate(groups):
    checkRecords(groups)
    names = {}
    for g in groups:
        for c in g.commands:
            for p in c.params:
                if p.name.lower() in BASIC_KEYWORDS:
                    raise VocabularyError("%s:%d: %s: the parameter name %s is a word of the macro language"
                                          % (g.path, c.line, c.name, p.name))
            for n in [c.name] + c.aliases:
                if n in names:
                    raise VocabularyError("%s:%d: %s is also at %s" % (g.path, c.line, n, names[n]))
                names[n] = "%s:%d" % (g.path, c.line)
            if c.served and c.number is None:
                raise VocabularyError("%s:%d: %s is served without a command number" % (g.path, c.line, c.name))
            if c.local:
                continue
            if c.number is None and not c.forward:
                raise VocabularyError("%s:%d: %s has no command number" % (g.path, c.line, c.name))
            layouts = [cs.slots for cs in c.cases] or [plainLayout(c)]
            for slots in layouts:
                if len(slots) > 20:
                    raise VocabularyError("%s:%d: %s: more than 20 slots" % (g.path, c.line, c.name))
                for s in slots:
                    if s.kind in ("In", "Out", "InOut", "SOut", "SInOut") and s.size is None:
                        raise VocabularyError("%s:%d: %s: a %s slot needs a size" % (g.path, c.line, c.name, s.kind))
            if c.select and not c.cases:
                raise VocabularyError("%s:%d: %s: select without cases" % (g.path, c.line, c.name))


# ---- Output helpers --------------------------------------------------------


def writeIfChanged(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    try:
        with open(path, encoding="utf-8", newline="") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="") as f:
        f.write(text)
    os.replace(tmp, path)


def removeStale(folder, keep):
    """Drops outputs of groups or modules that the vocabulary no longer has."""
    for name in os.listdir(folder):
        if name not in keep:
            os.remove(os.path.join(folder, name))


def cParams(cmd):
    if not cmd.params:
        return "void"
    return ", ".join("%s %s" % (KINDS[p.kind][1], p.name) for p in cmd.params)


def notation(cmd):
    def one(p):
        return p.kind + ("(%s)" % p.rawSize if getattr(p, "rawSize", None) is not None else "")

    return ", ".join(one(p) for p in cmd.params)


def slotCode(s, cmd):
    pname = s.name
    ref = s.expr if s.expr else pname
    if s.kind == "const":
        return "stub.value(%s);" % s.expr
    if s.kind in ("I", "L"):
        v = s.expr if s.expr and not s.expr.startswith("&") else pname
        if s.kind == "I" and s.expr:
            v = "static_cast<SHORT>(%s)" % v
        return "stub.value(%s);" % v
    if s.kind == "F":
        return "stub.single(%s);" % (s.expr or pname)
    call = {
        "S": "stub.text(%s);" % ref,
        "In": "stub.input(%s, %s);" % (ref, s.size),
        "Out": "stub.output(%s, %s);" % (ref, s.size),
        "InOut": "stub.inOut(%s, %s);" % (ref, s.size),
        "SOut": "stub.outputText(static_cast<char*>(%s), %s);" % (ref, s.size),
        "SInOut": "stub.inOutText(static_cast<char*>(%s), %s);" % (ref, s.size),
    }[s.kind]
    if s.optional:
        return "if (%s) %s else stub.value(0);" % (ref, call)
    return call


def caseCondition(cmd, case):
    parts = []
    for kind, v in case.values:
        if kind == "eq":
            parts.append("%s == %d" % (cmd.select, v))
        elif kind == "ge":
            parts.append("%s >= %d" % (cmd.select, v))
        elif kind == "lt":
            parts.append("%s < %d" % (cmd.select, v))
        else:
            parts.append("true")
    cond = " || ".join(parts) if parts else "true"
    if case.cond:
        cond = "(%s) && (%s)" % (cond, case.cond)
    return cond


def refusal(cmd, code, reason):
    """The stub's answer to arguments it refuses without a request: the code,
    and headless the reason said once on the error output."""
    words = '"%s"' % reason if reason else "nullptr"
    return 'vtmcall::sayFailure("%s", %d, %s)' % (cmd.name, code, words)


def stubBody(cmd):
    out = []
    for p in cmd.params:
        if p.kind == "I":  # a macro Integer travels sign-extended
            out.append("    %s = static_cast<SHORT>(%s);" % (p.name, p.name))
    # A refusal of the stub's own is said as the library says its others.
    for cond, code, reason in cmd.checks:
        out.append("    if (!(%s))" % cond)
        out.append("        return %s;" % refusal(cmd, code, reason))
    if cmd.forward:
        out.append("    return %s;" % cmd.forward)
        return out
    where = '"%s", "%s"' % (cmd.module, cmd.entry)
    if cmd.routes:
        out.append('    const char* module = "%s";' % cmd.module)
        out.append('    const char* entry = "%s";' % cmd.entry)
        where = "module, entry"
    for cond, m, e in cmd.routes:
        out.append("    if (%s) {" % cond)
        out.append('        module = "%s";' % m)
        out.append('        entry = "%s";' % e)
        out.append("    }")

    def emit(slots, lets, indent):
        pad = " " * indent
        for ctype, name, init, call, orReturn in lets:
            out.append("%s%s %s = %s;" % (pad, ctype, name, init))
            if orReturn:
                out.append("%sif (const LONG failed = %s)" % (pad, call))
                out.append("%s    return failed;" % pad)
            else:
                out.append("%s%s;" % (pad, call))
        out.append("%sMacroStub stub(%s);" % (pad, where))
        for s in slots:
            out.append(pad + slotCode(s, cmd))
        out.append("%sreturn stub.send(%d);" % (pad, cmd.number))

    if cmd.cases:
        for case in cmd.cases:
            cond = caseCondition(cmd, case)
            if cond == "true":  # the remaining values: nothing is refused
                emit(case.slots, case.lets, 4)
                return out
            out.append("    if (%s) {" % cond)
            emit(case.slots, case.lets, 8)
            out.append("    }")
        code = cmd.selectElse if cmd.selectElse is not None else -5
        reason = cmd.selectReason or "the %s is not one this command knows" % cmd.select
        out.append("    return %s;" % refusal(cmd, code, reason))
    else:
        emit(plainLayout(cmd), [], 4)
    return out


def header(groups):
    out = [
        "/*",
        " * The macro commands of %s that are stubs: each packs its" % STUB_LIBRARY,
        " * arguments into one macro request for the serving tool and answers",
        " * what CallIpcEx answers (the tool's result, or a transport code:",
        " * MCR_NO_MAIN_WINDOW, MCR_NO_MODULE when the tool is not installed).",
        " * Generated from the macro/vocabulary .def files: edit those, not this file.",
        " */",
        "#ifndef %s_COMMANDS_H" % STUB_LIBRARY,
        "#define %s_COMMANDS_H" % STUB_LIBRARY,
        "",
        '#include "vtmcall32.h"',
        "",
    ]
    for g in groups:
        stubs = [c for c in g.commands if not c.local]
        if not stubs:
            continue
        out.append("/* %s.def */" % g.name)
        for c in stubs:
            where = "%s %s" % (c.module, c.number) if not c.forward else "calls " + c.forward
            out.append("VT_EXPORT LONG %s(%s); /* %s */" % (c.name, cParams(c), where))
            for a in c.aliases:
                out.append("VT_EXPORT LONG %s(%s); /* the same as %s */" % (a, cParams(c), c.name))
        out.append("")
    out.append("#endif /* %s_COMMANDS_H */" % STUB_LIBRARY)
    return "\n".join(out) + "\n"


def sources(groups):
    out = [
        "// Generated from the macro/vocabulary .def files: edit those, not this file.",
        '#include "%s_commands.h"' % STUB_LIBRARY.lower(),
        "",
        '#include "failure.h"',
        '#include "macrostub.h"',
        "",
    ]
    for g in groups:
        for c in g.commands:
            if c.local:
                continue
            out.append("// %s.def:%d" % (g.name, c.line))
            out.append("VT_EXPORT LONG %s(%s)" % (c.name, cParams(c)))
            out.append("{")
            out.extend(stubBody(c))
            out.append("}")
            for a in c.aliases:
                args = ", ".join(p.name for p in c.params)
                out.append("VT_EXPORT LONG %s(%s)" % (a, cParams(c)))
                out.append("{")
                out.append("    return %s(%s);" % (c.name, args))
                out.append("}")
            out.append("")
    return "\n".join(out)


# ---- Declaration files of the macro language ------------------------------


def basDeclare(name, cmd):
    args = []
    for p in cmd.params:
        args.append(KINDS[p.kind][2].format(p.name))
    lib, ret = (cmd.module, cmd.export) if cmd.export else (STUB_LIBRARY, "Long")
    return 'Declare Function %s Lib "%s" (%s) As %s' % (name, lib, ", ".join(args), ret)


def bas(group):
    out = [
        "' Declarations of the macro commands (%s)." % group.name,
        "' Generated from the macro command vocabulary; changes here are lost.",
        "",
    ]
    for name, members in group.types:
        out.append("Public Type %s" % name)
        for mbr in members:
            out.append("    " + mbr)
        out.append("End Type")
        out.append("")
    for decl in group.globals:
        out.append("Public " + decl)
    if group.globals:
        out.append("")
    for name, value, comment in group.constants:
        out.append("Public Const %s = %s%s" % (name, value, "  ' " + comment if comment else ""))
    if group.constants:
        out.append("")
    for c in group.commands:
        if not c.params and c.local and c.note == "undeclared":
            continue
        for n in [c.name] + c.aliases:
            out.append(basDeclare(n, c))
    return "\r\n".join(out) + "\r\n"


# ---- Dispatch tables of the serving tools ---------------------------------


def namespaceOf(module):
    return module.lower()


def servingTable(groups):
    """{module: {entry: [(number, handlerName, [command names])]}}"""
    table = {}
    for g in groups:
        for c in g.commands:
            targets = [] if c.local or c.forward else c.targets()
            # The module the main program (or the stub library) passes the
            # request on to serves it too, a local command's as well.
            targets += [t for t in c.served if t not in targets]
            for module, entry in targets:
                rows = table.setdefault(module, {}).setdefault(entry, {})
                row = rows.setdefault(c.number, [])
                row.extend([c.name] + c.aliases)
    return table


def dispatchHeader(module, entries):
    ns = namespaceOf(module)
    guard = "%s_MACRO_H" % module.upper()
    out = [
        "/*",
        " * The macro commands that %s serves: one handler per command number," % module,
        " * which the tool defines, and the tables its macro entries dispatch",
        " * through.  An unknown command number answers -5.",
        " * Generated from the macro/vocabulary .def files: edit those, not this file.",
        " */",
        "#ifndef %s" % guard,
        "#define %s" % guard,
        "",
        '#include "macrodispatch.h"',
        "",
        "namespace %s {" % ns,
        "",
    ]
    for entry, rows in sorted(entries.items()):
        out.append("// Entry %s." % entry)
        for number in sorted(rows):
            names = rows[number]
            also = " (also %s)" % ", ".join(names[1:]) if len(names) > 1 else ""
            out.append("LONG serve%s(const MacroCall& call); // %d%s" % (names[0], number, also))
        out.append("")
        out.append("inline constexpr MacroHandlerEntry k%sHandlers[] = {" % entry)
        for number in sorted(rows):
            out.append('    {%d, "%s", &serve%s},' % (number, rows[number][0], rows[number][0]))
        out.append("};")
        out.append("")
        out.append("inline LONG dispatch%s(HWND mainWindow, int command, void* request, ProgressCallback* progress)" % entry)
        out.append("{")
        out.append("    return dispatchMacroCommand(k%sHandlers, mainWindow, command, request, progress);" % entry)
        out.append("}")
        out.append("")
    out.append("} // namespace %s" % ns)
    out.append("")
    out.append("#endif")
    return "\n".join(out) + "\n"


def recorder(table):
    """Handlers of the test tool: every one records its call."""
    out = ["// Generated from the macro/vocabulary .def files: the recording handlers of the test tool.", ""]
    for module in sorted(table):
        out.append('#include "%s_macro.h"' % module.lower())
    out.append("")
    for module in sorted(table):
        ns = namespaceOf(module)
        for entry, rows in sorted(table[module].items()):
            for number in sorted(rows):
                out.append(
                    'LONG %s::serve%s(const MacroCall& call) { return recordCall("%s", "%s", "%s", call); }'
                    % (ns, rows[number][0], module, entry, rows[number][0])
                )
    out.append("")
    out.append("// Every module's entries, dispatched by the module named in the request.")
    out.append("const RecorderModule kRecorderModules[] = {")
    for module in sorted(table):
        ns = namespaceOf(module)
        entries = table[module]

        def fn(e):
            return "&%s::dispatch%s" % (ns, e) if e in entries else "nullptr"

        out.append('    {"%s", %s, %s, %s, %s, %s, %s},' % (module, fn("MacroExecFunction"), fn("OpsMacroExecFunction"),
                                                            fn("RDilMacroExecFunction"), fn("SCMacroExecFunction"),
                                                            fn("MacroExecFunction1"), fn("MacroExecFunction2")))
    out.append("};")
    return "\n".join(out) + "\n"


# ---- The round-trip test's cases ------------------------------------------


def cEval(expr, env):
    """Evaluates a size or condition expression of the vocabulary in Python
    (an oracle independent of the compiled stub): None when it uses
    anything but parameters, numbers and arithmetic."""
    if re.search(r"[A-Za-z_]\w*\s*\(|\bstatic_cast\b|\?|\(SHORT\)", expr):
        return None
    py = expr.replace("&&", " and ").replace("||", " or ").replace("!=", " != ")
    py = re.sub(r"!(?!=)", " not ", py)
    py = re.sub(r"(?<![\w.])/(?!/)", "//", py)
    try:
        return eval(py, {"__builtins__": {}}, dict(env))
    except Exception:
        return None


def sizesUse(cmd, name):
    texts = [s.size or "" for case in cmd.cases for s in case.slots]
    texts += [s.size or "" for s in getattr(cmd, "layout", [])]
    texts += [case.cond or "" for case in cmd.cases] + [r[0] for r in cmd.routes]
    return any(re.search(r"\b%s\b" % re.escape(name), t) for t in texts)


def sampleEnv(cmd, overrides):
    env = {}
    for i, p in enumerate(cmd.params):
        if p.kind == "L" and not sizesUse(cmd, p.name) and p.name not in overrides:
            env[p.name] = 0x12340000 + i  # a Long keeps its high half
        elif p.kind in ("I", "L"):
            env[p.name] = overrides.get(p.name, 3 + i)
        elif p.kind == "F":
            env[p.name] = overrides.get(p.name, 1.5 + i)
        elif p.kind == "D":
            env[p.name] = overrides.get(p.name, 2.25 + i)
    return env


def caseSample(cmd, case):
    if case is None or not cmd.select:
        return {}
    for kind, v in case.values:
        if kind == "eq":
            return {cmd.select: v}
        if kind == "ge":
            return {cmd.select: v + 1000 if v >= 1000 else v}
        if kind == "lt":
            return {cmd.select: v - 1}
    return {}


def testRows(groups):
    """One row per generated command and layout: the call and the request
    the serving side must see."""
    rows = []
    for g in groups:
        for c in g.commands:
            if c.local or c.forward:
                continue
            variants = []
            if c.cases:
                for case in c.cases:
                    if case.lets:
                        continue  # count requests: tested by hand
                    variants.append((caseSample(c, case), case))
            else:
                variants.append(({}, None))
            # Routed commands: one row per distinct route.
            if c.routes and c.params:
                first = c.params[0].name
                variants = [({first: v}, None) for v in (0, 1, 2, 3)]
            for names in [[c.name] + c.aliases]:
                for name in names:
                    for overrides, case in variants:
                        row = makeRow(c, name, overrides, case)
                        if row:
                            rows.append(row)
    return rows


def makeRow(cmd, name, overrides, case):
    env = sampleEnv(cmd, overrides)
    for cond, _, _ in cmd.checks:
        if cEval(cond.replace("*", ""), {k: v for k, v in env.items()}) is None:
            pass
    module, entry = cmd.module, cmd.entry
    for cond, m, e in cmd.routes:
        r = cEval(cond, env)
        if r is None:
            return None
        if r:
            module, entry = m, e
    if case is not None:
        if case.cond:
            r = cEval(case.cond, env)
            if not r:
                return None
        # The case must be the first that matches these values.
        for other in cmd.cases:
            if other is case:
                break
            hit = cEval(caseCondition(cmd, other), env) if cmd.select else True
            if hit:
                return None
        slots = case.slots
    else:
        slots = plainLayout(cmd)
    expected = []
    for s in slots:
        if s.kind == "const":
            expected.append(("value", int(s.expr, 0), 0, 0))
            continue
        if s.kind in ("I", "L") and s.expr:
            v = cEval(s.expr, env)
            if v is None:
                return None
            if s.kind == "I":
                v = ((int(v) + 0x8000) & 0xFFFF) - 0x8000
            expected.append(("value", int(v), 0, 0))
            continue
        if s.kind in ("I", "L"):
            expected.append(("value", env[s.name], 0, 0))
            continue
        if s.kind == "F":
            bits = struct.unpack("<i", struct.pack("<f", env[s.name]))[0]
            expected.append(("value", bits, 0, 0))
            continue
        flags = KINDS[s.kind][0]
        if s.kind == "S":
            size = -1
        else:
            size = cEval(s.size, env)
            if size is None:
                return None
        if s.expr and not s.expr.startswith("&"):
            return None  # an address of the stub's own: tested by hand
        expected.append(("pointer", s.expr[1:] if s.expr else s.name, flags, int(size)))
    return (cmd, name, env, module, entry, expected)


def cLiteral(v):
    if isinstance(v, float):
        return repr(v) + "f"
    return str(v)


def casesInc(rows, table):
    out = [
        "// Generated from the macro/vocabulary .def files: the round-trip cases, one per",
        "// command and request layout.  Each calls the stub with sample",
        "// arguments (Integers with garbage above their low 16 bits, which must",
        "// not travel) and names the request the serving tool must receive.",
        "",
    ]
    for cmd, name, env, module, entry, expected in rows:
        args, pointers = [], {}
        for p in cmd.params:
            if p.kind == "I":
                args.append("0x70000 + (%d)" % env[p.name])
            elif p.kind in ("L",):
                args.append(str(env[p.name]))
            elif p.kind == "F":
                args.append(cLiteral(env[p.name]))
            elif p.kind == "D":
                args.append(repr(env[p.name]))
            else:
                idx = len(pointers)
                pointers[p.name] = idx
                args.append("reinterpret_cast<%s>(b.data[%d])" % (KINDS[p.kind][1], idx))
        slots = []
        for kind, v, flags, size in expected:
            if kind == "value":
                slots.append("{%d, false, 0x%04x, %d}" % (v, flags, size))
            else:
                slots.append("{%d, true, 0x%04x, %d}" % (pointers.get(v, -1), flags, size))
        handler = table[module][entry][cmd.number][0]
        out.append(
            'VOCABULARY_CASE("%s", "%s", "%s", %d, "%s", [](CaseBuffers& b) { (void)b; return %s(%s); }, {%s})'
            % (name, module, entry, cmd.number, handler, name, ", ".join(args), ", ".join(slots))
        )
    return "\n".join(out) + "\n"


def main(argv):
    global STUB_LIBRARY
    if len(argv) > 2 and argv[1] == "--library":
        STUB_LIBRARY = argv[2]
        argv = argv[:1] + argv[3:]
    if len(argv) < 3:
        print(__doc__)
        return 2
    outDir = argv[1]
    try:
        groups = [readDef(p) for p in sorted(argv[2:])]
        validate(groups)
    except VocabularyError as e:
        print("vocabulary: %s" % e, file=sys.stderr)
        return 1
    stubs = os.path.join(outDir, STUB_LIBRARY.lower() + "_commands")
    writeIfChanged(stubs + ".h", header(groups))
    writeIfChanged(stubs + ".cpp", sources(groups))
    for g in groups:
        writeIfChanged(os.path.join(outDir, "bas", g.name + ".bas"), bas(g))
    removeStale(os.path.join(outDir, "bas"), {g.name + ".bas" for g in groups})
    table = servingTable(groups)
    for module, entries in table.items():
        writeIfChanged(os.path.join(outDir, "dispatch", module.lower() + "_macro.h"), dispatchHeader(module, entries))
    removeStale(os.path.join(outDir, "dispatch"), {m.lower() + "_macro.h" for m in table})
    writeIfChanged(os.path.join(outDir, "test", "vocabulary_recorder.inc"), recorder(table))
    writeIfChanged(os.path.join(outDir, "test", "vocabulary_cases.inc"), casesInc(testRows(groups), table))
    writeIfChanged(os.path.join(outDir, "modules.txt"), "".join(m + "\n" for m in sorted(table)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
