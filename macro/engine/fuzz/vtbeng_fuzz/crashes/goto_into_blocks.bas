Sub Main()
    Dim s As String
    GoTo inside
    Select Case s & "x"
        Case "ax"
inside:
            Print "in"
    End Select
    GoTo loopin
    For Each v In Array(1, 2)
loopin:
        Print "each"
    Next
End Sub
