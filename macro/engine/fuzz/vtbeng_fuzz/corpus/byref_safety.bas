' A ByRef element or field stays valid while the array or record it belongs
' to is re-dimensioned or assigned: the writes land in the old storage.
Type Pair
    a As Long
    b As String
End Type

Dim g() As Long
Dim gp As Pair

Sub GrowWhileHeld(x As Long)
    ReDim g(1000)
    x = 99
    Print "held"; x
End Sub

Sub ReplaceWhileHeld(s As String)
    Dim other As Pair
    other.b = "other"
    gp = other
    s = "written"
    Print "held "; s
End Sub

Sub Main()
    ReDim g(3)
    g(1) = 5
    GrowWhileHeld g(1)
    Print "after"; g(1); UBound(g)
    gp.b = "first"
    ReplaceWhileHeld gp.b
    Print "after "; gp.b
    Dim v As Variant
    Dim typed() As Long
    On Error Resume Next
    typed = Split("a,b", ",")
    Print "mismatch"; Err.Number
End Sub
