' GoSub and Return, line numbers, On n GoTo and On n GoSub.
Sub Main()
10  Dim k As Long, s As String
20  For k = 0 To 5
30      On k GoSub 100, 200, Third
40  Next
    On Error GoTo 300
    On 2 GoTo 50, 60
50  Print "not here"
60  Print s
    Return
    Exit Sub
100 s = s & "a": Return
200 s = s & "b": GoSub Third: Return
Third:
    s = s & "c"
    Return
300 Print "error"; Err.Number
    Resume Next
End Sub

Sub Test()
    GoSub Test
Test:
    GoSub Test
End Sub
