' Control flow: If, Select Case, the loops, Exit, GoTo and separators.
Sub Main()
    Dim i As Integer, n As Long
    For i = 1 To 4
        If i = 1 Then
            Print "one"
        ElseIf i = 2 Then
            Print "two"
        Else
            Print "many"; i
        End If
    Next
    If n = 0 Then Print "zero" Else Print "nonzero"
    If n <> 0 Then Print "not here"
    For i = 10 To 1 Step -3: Print i;: Next: Print
    For n = 1 To 3: Print n;: Next n: Print
    Dim d As Double
    For d = 0 To 1 Step 0.25
        Print d;
    Next
    Print
    For Each v In Array(3, "x", 2.5)
        Print v;
    Next
    Print
    n = 0
    Do While n < 3
        n = n + 1
    Loop
    Print "while"; n
    Do
        n = n - 1
    Loop Until n <= 0
    Print "until"; n
    Do Until n = 5
        n = n + 1
        If n = 4 Then Exit Do
    Loop
    Print "exit do"; n
    While n > 0
        n = n - 2
    Wend
    Print "wend"; n
    For i = 1 To 100
        If i > 3 Then Exit For
    Next
    Print "exit for"; i
    For i = 1 To 6
        Select Case i
            Case 1
                Print "case 1"
            Case 2, 3
                Print "case 2,3"
            Case 4 To 5
                Print "case 4 to 5"
            Case Is > 5
                Print "case is > 5"
        End Select
    Next
    Select Case "pear"
        Case "apple": Print "apple"
        Case "pear", "plum": Print "pear or plum"
        Case Else: Print "other"
    End Select
    n = 0
again:
    n = n + 1
    If n < 3 Then GoTo again
    Print "goto"; n
    n = 1 + _
        2 + _
        3
    Print "continued"; n
    Dim j As Integer, k As Integer
    For j = 1 To 2
        For k = 1 To 2
            Print j * 10 + k;
    Next k, j
    Print
    Rem a remark
    Print "done" ' a comment
End Sub
