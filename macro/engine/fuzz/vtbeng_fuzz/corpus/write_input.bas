' Write # and Input # fields, Print zones, Tab and Spc, the vb constants,
' Replace, Str and Val.  Files are out of reach of the fuzz target: the
' file statements fail and are resumed.
Sub Main()
    On Error Resume Next
    Dim f As Integer, s As String, k As Long, d As Double, b As Boolean, t As Date, v
    f = FreeFile
    Open "fuzz.txt" For Output As #f
    Write #f, "a, b", 42, -1.5, True, Null, v, DateSerial(2024, 3, 15) + TimeSerial(1, 2, 3)
    Write #f
    Print #f, 1; Tab(9); 2, 3; Spc(4); vbCrLf; "x"
    Close #f
    Open "fuzz.txt" For Input As #f
    Input #f, s, k, d, b, v, v, t
    Close #f
    Print "a", "b"; Tab(20); "c"; Tab(3); "d"; Spc(-1); Tab(-5); Spc(40000); Tab
    Print 1; -2, 3,, vbTab; vbNullChar; vbNullString; vbNewLine
    Print vbOK; vbCancel; vbYesNo + vbQuestion; Hex(vbRed); vbKeyA; vbKeyF16; vbArray; vbObjectError; vbSaturday
    Print Replace("aXbXc", "x", "-", 2, 1, vbTextCompare); Replace("abc", "", "x", 9); Replace("aaa", "a", "aa", 1, -1)
    Print Str(0.5); Str(-0.5); Str(1E+20); Str(1.5E-07); Str(Empty); Str("12")
    Print Val("  1 2 3"); Val("&H1F"); Val("&O17"); Val("&777777777777"); Val("1e999"); Val("1d-999"); Val(".") ; Val("-")
    Print Weekday(Now, vbMonday); Weekday(1, 8)
End Sub
