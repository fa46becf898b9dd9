' Numbers: Integer, Long, Single, Double, precedence and conversions.
Sub Main()
    Dim a As Integer, b As Long, c As Double, s As Single
    a = 7: b = 100000: c = 2.5: s = 1.5
    Print a + 1; b * 3; c * 2; s + s
    Print 7 \ 2; 7 Mod 3; -7 \ 2; -7 Mod 3; 2 ^ 10; 7 / 2
    Print 2 + 3 * 4; (2 + 3) * 4; -2 ^ 2; 10 - 4 - 3
    Print &HFF; &H7FFF; &HFFFF; &HFFFFFFFF; &O17
    Print CInt(2.5); CInt(3.5); CLng(-2.5); Int(-2.5); Fix(-2.5)
    Print 1 / 3
    Print CSng(1) / 3
    Print 1E+20 * 10; 0.001
    Print 5 = 5; 5 <> 5; 3 < 4; "a" < "b"
    Print 6 And 3; 6 Or 3; 6 Xor 3; Not 0; True And False
    Print Abs(-3); Sgn(-2.5); Sqr(16); Round(2.375, 2); Hex(255); Oct(8)
    Dim x%, y&, z#, w!
    x = 300: y = x * 1000&: z = y / 7: w = 0.1
    Print x; y; z; w
    Print Val("  12.5abc"); Val("&H10"); Str(42); CStr(-3)
    Dim big As Long
    big = 2147483647
    Print big
    Print 3 + "4"; "3" & 4
    Print 10 \ 3 * 3; 2 * 3 Mod 4
End Sub
