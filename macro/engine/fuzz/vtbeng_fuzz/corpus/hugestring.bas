Sub Main()
Dim s As String
s = "x"
Do
s = s & s
Loop
End Sub
