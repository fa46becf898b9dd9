Function F(n)
F = F(n + 1)
End Function
Sub Main()
Print F(1)
End Sub
