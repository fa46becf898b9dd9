' Strings: library functions, fixed-length strings, Like and Format.
Sub Main()
    Dim s As String, t As String * 5
    s = "Hello, World"
    Print Len(s); Left$(s, 5); "|"; Right(s, 5); "|"; Mid$(s, 8); "|"; Mid(s, 1, 4)
    Print InStr(s, "o"); InStr(6, s, "o"); InStr(s, "xyz"); InStrRev(s, "o")
    Print UCase(s); " "; LCase$(s)
    Print "[" & Trim("  a b  ") & "][" & LTrim("  x") & "][" & RTrim("y  ") & "]"
    Print "[" & Space(3) & "]" & String$(4, "*") & String(2, 65)
    Print Chr$(65); Asc("a"); Len("")
    t = "abcdefgh"
    Print "[" & t & "]"; Len(t)
    t = "xy"
    Print "[" & t & "]"
    Print Replace("a-b-c", "-", "+"); " "; StrReverse("abc"); " "; StrComp("a", "B"); StrComp("a", "A", 1)
    Print "abc" Like "a*"; "abc" Like "a?d"; "a1" Like "a#"; "b" Like "[a-c]"; "d" Like "[!a-c]"
    Print Format(3.14159, "0.00"); " "; Format(1234567, "#,##0"); " "; Format(0.5, "0%"); " "; Format(7, "000")
    Dim parts
    parts = Split("one,two,three", ",")
    Print UBound(parts); parts(1); " "; Join(parts, "+")
    Dim acc As String
    Dim i As Integer
    For i = 1 To 5
        acc = acc & CStr(i)
    Next i
    Print acc
    Print "quote "" inside"
    Print "a" + "b"; "x" & 1 & 2
End Sub
