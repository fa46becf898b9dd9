"""Values of expressions written in Python, for the expression-language test.

    language_values.py IN OUT

IN holds one Python expression a line over the variable Area; OUT gets, for
every line, the expression's values for Area = 2, 4 and 6 (repr), or x where
Python finds no value.  The helpers below say in Python what the language's
BASIC forms mean: A is Area's values (for the statistics functions), idiv
is integer division truncated toward zero, fact the factorial and the
reciprocal trigonometric functions their definitions."""
import math
import statistics
import sys
from math import *  # noqa: F401,F403  (sin, cos, ... by name)

A = [2.0, 4.0, 6.0]


def idiv(a, b):
    q = a / b
    return math.copysign(float(math.trunc(q)), q)


def fact(x):
    return float(math.factorial(int(x))) if x == int(x) else math.gamma(x + 1)


def sgn(x):
    return float((x > 0) - (x < 0))


def b(v):
    return 1.0 if v else 0.0


def sec(x):
    return 1 / math.cos(x)


def csc(x):
    return 1 / math.sin(x)


def cot(x):
    return math.cos(x) / math.sin(x)


def coth(x):
    return math.cosh(x) / math.sinh(x)


def sech(x):
    return 1 / math.cosh(x)


def csch(x):
    return 1 / math.sinh(x)


def acoth(x):
    return 0.5 * math.log((x + 1) / (x - 1))


def asech(x):
    return math.log((1 + math.sqrt(1 - x * x)) / x)


def acsch(x):
    return math.log(1 / x + math.sqrt(1 / (x * x) + 1))


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        lines = [line.rstrip("\n") for line in f]
    with open(sys.argv[2], "w", encoding="utf-8") as out:
        for line in lines:
            values = []
            for area in A:
                try:
                    v = float(eval(line, globals(), {"Area": area}))
                    values.append(repr(v) if math.isfinite(v) else "x")
                except (ValueError, ZeroDivisionError, OverflowError):
                    values.append("x")
            out.write(" ".join(values) + "\n")


if __name__ == "__main__":
    main()
