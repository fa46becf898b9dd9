' typed code: comparisons that jump, constants of a declared type, Mod and
' times by a constant, and procedures that only ever hold numbers
Function Twice(ByVal n As Long) As Long
    Twice = n * 2
End Function

Function Walk(ByVal n As Long, ByVal x As Double) As Long
    Dim i As Long, s As Long, k As Integer
    For i = 1 To n
        If i Mod 3 = 0 Then
            s = s + Twice(i)
        ElseIf i > 5 And x < 0.5 Then
            s = s - 1
        ElseIf x >= 1 Then
            s = s * 3
        End If
    Next
    Do While k < 10: k = k + 1: Loop
    Do: k = k - 3: Loop Until k <= 0
    Walk = s + k
End Function

Sub Main()
    Dim d As Double
    d = 3
    Print Walk(20, 0.25); Walk(7, d); Walk(2147483647 Mod 7, -1)
    On Error Resume Next
    Print Twice(1073741824)
    Print 5 Mod 0
End Sub
