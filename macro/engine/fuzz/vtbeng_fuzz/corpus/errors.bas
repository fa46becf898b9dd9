' Error handling: On Error GoTo, Resume, Resume Next, Err and Err.Raise.
Function Divide(a As Double, b As Double) As Double
    Divide = a / b
End Function

Function Safe(a As Double, b As Double) As String
    On Error GoTo failed
    Safe = CStr(Divide(a, b))
    Exit Function
failed:
    Safe = "error " & Err.Number & ": " & Err.Description
End Function

Sub Main()
    Dim i As Integer
    Print Safe(1, 4); " / "; Safe(1, 0)
    On Error Resume Next
    i = 32767
    i = i + 1
    Print "after overflow"; Err.Number; i
    Err.Clear
    Print "cleared"; Err.Number
    On Error GoTo handler
    Err.Raise 1234, , "custom failure"
    Print "resumed next"
    Dim tries As Integer
    tries = 0
    Dim arr(2) As Long
    arr(tries + 3) = 1
    Print "retried with"; tries
    On Error GoTo 0
    Print "end"
    Exit Sub
handler:
    Print "handler:"; Err.Number; Err.Description; " line"; Erl
    If Err.Number = 9 Then
        tries = -1
        Resume
    End If
    Resume Next
End Sub
