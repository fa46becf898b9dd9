' Option Base, local constants, Debug.Print, single-line If with several
' statements, Loop While, Static, Erase and nested loops with Exit.
Option Base 1

Function NextId() As Integer
    Static id As Integer
    id = id + 1
    NextId = id
End Function

Sub Main()
    Const SCALE As Double = 1.5, LABEL = "items"
    Dim a(3) As Long, i As Long, j As Long, found As Boolean
    Print LBound(a); UBound(a); SCALE * 2; LABEL
    Debug.Print "debug"; 1 + 1
    i = 5
    If i > 3 Then Print "big";: Print "!" Else Print "small"
    If i < 3 Then Print "never" Else Print "else part": i = i + 1
    Print i
    i = 0
    Do
        i = i + 2
    Loop While i < 7
    Print "loop while"; i
    Print NextId(); NextId(); NextId()
    For i = 1 To 3
        For j = 1 To 3
            If i * j = 4 Then found = True: Exit For
        Next
        If found Then Exit For
    Next
    Print "found at"; i; j
    Select Case LABEL
        Case Is < "a": Print "upper"
        Case "items": Print "exact"
    End Select
    Dim s As String
    s = "x"
    s = s & s & s
    Print s; Len(s)
    Print 1 < 2 And 2 < 3, "tab"
    Print "a", "b"; "c"
    Print Mid$("abcdef", 2, 3); InStr("abc", ""); Left("ab", 10)
    Print -5 Mod 3; 5.5 \ 2; 2 ^ -1; 10 / 4
    Print CLng("  42 "); CDbl("1e3"); CBool("true"); CBool(0)
    Print Chr(72) & Chr(105); Hex(-1); Hex(&H7FFF)
End Sub
