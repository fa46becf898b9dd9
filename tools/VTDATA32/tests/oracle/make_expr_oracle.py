"""Random user-defined measurements and their values by Python, for the
collector's expressions test.

    make_expr_oracle.py OUT COUNT SEED

Writes six random columns (one with a missing value, which expressions see
as NO_DATA, and some shorter than others) and COUNT random expressions over
them with, for every value of the user measurement, the value Python
computes (or x when it is not a finite number), its status (0, 1 failed,
2 past the end of a referenced measurement of several values) and the
largest magnitude met computing it.

The expressions are fully parenthesised so that the evaluation order is the
tree's; the rules Python follows are the collector's: a user measurement has
as many values as its referenced measurement with most values (the first of
equals); past its end a measurement gives its last value; MOD is C's fmod;
\\ and DIV truncate the quotient toward zero; comparisons and AND, OR, XOR give
1 or 0; a function outside its domain (SQR, LN, LOG10 of a negative
number, integer division by 0) fails the value, whatever is done with it
after; the statistics functions are computed over a measurement's values in order
(the mean, the population standard deviation, ...); IEEE arithmetic, where
dividing by zero gives an infinity and a non-finite result fails."""
import math
import random
import re
import sys

MISSING = 1.23e-12


def ieee_div(a, b):
    if b == 0:
        if a == 0 or math.isnan(a):
            return math.nan
        return math.copysign(math.inf, a) * math.copysign(1.0, b)
    return a / b


def guarded(f):
    def g(*args):
        try:
            return f(*args)
        except ValueError:
            return math.nan
        except OverflowError:
            return math.inf
    return g


def ln(x):
    # Outside the domain (0 included) the value fails, whatever is done
    # with it after.
    if x <= 0 or math.isnan(x):
        return math.nan
    return math.log(x)


def nan_kept(f):
    """f over operands none of which failed; a failed one fails the result."""
    def g(*args):
        for a in args:
            if math.isnan(a):
                return a
        return f(*args)
    return g


def integer_quotient(a, b):
    if b == 0:
        return math.nan
    q = ieee_div(a, b)
    # The sign of a zero quotient stays (-0.3 truncates to -0.0).
    return q if not math.isfinite(q) else math.copysign(float(math.trunc(q)), q)


def sign(x):
    return x if math.isnan(x) else float((x > 0) - (x < 0))


FUNCTIONS = {
    "sin": guarded(math.sin),
    "cos": guarded(math.cos),
    "exp": guarded(math.exp),
    "sqrt": lambda x: math.nan if x < 0 else math.sqrt(x),
    "ln": ln,
    "abs": abs,
    "SQR": lambda x: math.nan if x < 0 else math.sqrt(x),
    "INT": nan_kept(guarded(lambda x: float(math.floor(x)))),
    "CEIL": nan_kept(guarded(lambda x: float(math.ceil(x)))),
    "SGN": sign,
    "LOG10": lambda x: math.nan if x <= 0 or math.isnan(x) else math.log10(x),
    "ATN": guarded(math.atan),
    "EXP2": guarded(lambda x: 2.0 ** x),
}
BINARY = {
    "+": lambda a, b: a + b,
    "-": lambda a, b: a - b,
    "*": lambda a, b: a * b,
    "/": ieee_div,
    "MOD": guarded(math.fmod),
    "\\": integer_quotient,
    "DIV": integer_quotient,
    "<>": nan_kept(lambda a, b: float(a != b)),
    "=>": nan_kept(lambda a, b: float(a >= b)),
    "AND": nan_kept(lambda a, b: float(a != 0 and b != 0)),
    "OR": nan_kept(lambda a, b: float(a != 0 or b != 0)),
    "XOR": nan_kept(lambda a, b: float((a != 0) != (b != 0))),
}


def statistics(values):
    n = len(values)
    if n == 0:
        return [MISSING] * 13
    total = 0.0
    low, high, low_at, high_at = values[0], values[0], 0, 0
    for i, v in enumerate(values):
        total += v
        if v < low:
            low, low_at = v, i
        if v > high:
            high, high_at = v, i
    mean = total / n
    squares = 0.0
    for v in values:
        squares += (v - mean) * (v - mean)
    return [mean, math.sqrt(squares / n), low, high, high - low, total, 0.0, float(n), 0.0, 0.0, 0.0,
            float(low_at), float(high_at)]


STATS = {"S_Mean": 0, "S_StDev": 1, "S_Min": 2, "S_Max": 3, "S_Range": 4, "S_Sum": 5, "S_Num": 7,
         "S_IMin": 11, "S_IMax": 12}


class Generator:
    def __init__(self, rng, columns):
        self.rng = rng
        self.columns = columns

    def number(self):
        r = self.rng
        # A negative number in parentheses: the language takes no two signs
        # in a row ("--2").
        v = str(r.randint(-9, 9)) if r.random() < 0.3 else "%.3f" % r.uniform(-20, 20)
        return "(%s)" % v if v.startswith("-") else v

    def leaf(self):
        r = self.rng
        p = r.random()
        if p < 0.55:
            return ("var", r.choice(list(self.columns)))
        if p < 0.75:
            return ("num", self.number())
        if p < 0.85:
            name = r.choice(list(self.columns))
            if r.random() < 0.2:
                return ("stats", name, r.randint(0, 13))
            return ("stat", r.choice(list(STATS)), name)
        return ("var", r.choice(["pi", "Index", "NO_DATA"]))

    def tree(self, depth):
        r = self.rng
        if depth == 0 or r.random() < 0.25:
            return self.leaf()
        p = r.random()
        if p < 0.6:
            return ("bin", r.choice(list(BINARY)), self.tree(depth - 1), self.tree(depth - 1))
        if p < 0.8:
            return ("fun", r.choice(list(FUNCTIONS)), self.tree(depth - 1))
        if p < 0.9:
            return ("neg", self.tree(depth - 1))
        return ("pow", self.tree(depth - 1), r.choice(["0.5", "1.5", "2.5"]))


def text(t):
    kind = t[0]
    if kind in ("var", "num"):
        return t[1]
    if kind == "stat":
        return "%s(%s)" % (t[1], t[2])
    if kind == "stats":
        return "Stats(%s,%d)" % (t[1], t[2])
    if kind == "bin":
        return "(%s %s %s)" % (text(t[2]), t[1], text(t[3]))
    if kind == "fun":
        return "%s(%s)" % (t[1], text(t[2]))
    if kind == "neg":
        return "(-%s)" % text(t[1])
    return "((abs(%s)+1)^%s)" % (text(t[1]), t[2])


def evaluate(t, env, stats, seen):
    kind = t[0]
    if kind == "var":
        v = env[t[1]]
    elif kind == "num":
        v = float(t[1].strip("()"))
    elif kind == "stat":
        v = stats[t[2]][STATS[t[1]]]
    elif kind == "stats":
        v = stats[t[1]][t[2]] if 0 <= t[2] <= 12 else MISSING
    elif kind == "bin":
        v = BINARY[t[1]](evaluate(t[2], env, stats, seen), evaluate(t[3], env, stats, seen))
    elif kind == "fun":
        v = FUNCTIONS[t[1]](evaluate(t[2], env, stats, seen))
    elif kind == "neg":
        v = -evaluate(t[1], env, stats, seen)
    else:
        v = guarded(math.pow)(abs(evaluate(t[1], env, stats, seen)) + 1, float(t[2]))
    if math.isfinite(v):
        seen[0] = max(seen[0], abs(v))
    return v


def whole_word(expression, name):
    boundary = r"(?<![A-Za-z0-9_\u0080-\U0010ffff])%s(?![A-Za-z0-9_\u0080-\U0010ffff])"
    return re.search(boundary % re.escape(name), expression) is not None


def main():
    out, count, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    rng = random.Random(seed)
    sizes = {"A": 4, "B": 4, "C": 1, "D": 2, "E": 4, "面積": 3}
    columns = {}
    for name, n in sizes.items():
        columns[name] = [round(rng.uniform(-50, 50), 4) for _ in range(n)]
    columns["E"][2] = None  # an empty cell
    seen_values = {name: [MISSING if v is None else v for v in vs] for name, vs in columns.items()}
    stats = {name: statistics(vs) for name, vs in seen_values.items()}
    gen = Generator(rng, columns)
    with open(out, "w", encoding="utf-8") as f:
        for name, vs in columns.items():
            f.write("column %s %d %s\n" % (name, len(vs), " ".join("-" if v is None else repr(v) for v in vs)))
        made = 0
        while made < count:
            t = gen.tree(rng.randint(1, 4))
            expression = text(t)
            referenced = [name for name in columns if whole_word(expression, name)]
            if not referenced:
                continue
            most = max(len(columns[name]) for name in referenced)
            results = []
            for i in range(most):
                env = {"pi": 3.141592653589793, "Index": float(i + 1), "NO_DATA": MISSING}
                marked = False
                for name, vs in seen_values.items():
                    if i < len(vs):
                        env[name] = vs[i]
                    else:
                        env[name] = vs[-1] if vs else MISSING
                        if name in referenced and len(vs) > 1:
                            marked = True
                seen = [0.0]
                v = evaluate(t, env, stats, seen)
                if math.isfinite(v):
                    results.append("%r %d %r" % (v, 2 if marked else 0, seen[0]))
                else:
                    results.append("x %d 0" % (2 if marked else 1))
            f.write("case\n%s\n%s\n" % (expression, " ".join(results)))
            made += 1


if __name__ == "__main__":
    main()
