' An uncaught error ends the macro with its line.
Sub Inner(n As Integer)
    Dim a(3) As Long
    a(n) = 1
End Sub

Sub Main()
    Print "before"
    Inner 2
    Inner 7
    Print "not reached"
End Sub
