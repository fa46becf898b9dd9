Sub Main()
Dim i As Long
Do
i = i + 1
Loop
End Sub
