#!/usr/bin/env python3
"""Writes hsv_colorsys.txt: 1,000 random colours converted by Python's
colorsys in both directions, scaled as the colour editor shows them (hue in
degrees, saturation and value in percent; percent back to 0-255 as
MulDiv(percent, 10000, 3921), a 64-bit product rounded to the nearest).

Lines "rgb R G B H S V": colorsys.rgb_to_hsv of R, G, B / 255, with H x 360
and S, V x 100.  Lines "hsv H S V R G B": colorsys.hsv_to_rgb of H / 360 and
the byte saturation and value / 255, times 255."""
import colorsys
import random


def muldiv(a, b, c):
    return (a * b + c // 2) // c


random.seed(20261231)
with open("hsv_colorsys.txt", "w") as out:
    for _ in range(1000):
        r, g, b = (random.randint(0, 255) for _ in range(3))
        h, s, v = colorsys.rgb_to_hsv(r / 255, g / 255, b / 255)
        out.write(f"rgb {r} {g} {b} {h * 360:.6f} {s * 100:.6f} {v * 100:.6f}\n")
    for _ in range(1000):
        h, s, v = random.randint(0, 359), random.randint(0, 100), random.randint(0, 100)
        sb, vb = muldiv(s, 10000, 3921), muldiv(v, 10000, 3921)
        r, g, b = colorsys.hsv_to_rgb(h / 360, sb / 255, vb / 255)
        out.write(f"hsv {h} {s} {v} {r * 255:.6f} {g * 255:.6f} {b * 255:.6f}\n")
