' Null, Empty and Nothing through operators, conditions, conversions and calls.
Function Pass(x)
    Pass = x
End Function
Sub Main()
    Dim v, n, o, i As Long, s As String, b As Boolean
    n = Null
    Print v + 1; v & "x"; IsEmpty(v); VarType(v); TypeName(v)
    Print n + 1; n & "a"; n = n; Not n; -n; n * n; n / 0; n \ 0; n Mod 0; n ^ 2; n Like "*"
    Print False And n; True Or n; n Imp True; False Imp n; n Xor n; n Eqv 1; 0 And n; -1 Or n
    If n Then Print 1 Else Print 2
    Do While n
    Loop
    Select Case n
    Case 1, Null: Print "one"
    Case Else: Print "else"
    End Select
    Print IIf(n, 1, 2); IsNull(Pass(n)); VarType(Pass(Empty)); Len(v)
    Set o = Nothing
    Print o Is Nothing; TypeName(o); VarType(o); IsObject(o); IsObject(n)
    On Error Resume Next
    i = n: s = n: b = n: s = CStr(n): i = CLng(n): b = CBool(n): s = Str(n): i = Len(n)
    i = o: s = o: Print o + 1; o & "x"; Int(n); Fix(n); Abs(n); Round(n)
    Print Err.Number
End Sub
