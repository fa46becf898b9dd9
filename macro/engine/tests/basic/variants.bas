' Variants: the run-time types.
Sub Main()
    Dim v, w As Variant
    Print TypeName(v); IsEmpty(v); VarType(v)
    v = 5
    Print TypeName(v); v + 1
    v = v * 10000
    Print TypeName(v); v
    v = "12"
    Print TypeName(v); v + 1; v & 1; IsNumeric(v); IsNumeric("x1")
    v = 2.5
    w = v * 2
    Print TypeName(w); w
    v = True
    Print TypeName(v); v; CInt(v)
    w = Empty2()
    Print IsEmpty(w)
    Print TypeName(CLng(3)); TypeName(CSng(1)); TypeName("s"); TypeName(1 = 1)
    Print IIf(3 > 2, "yes", "no")
End Sub

Function Empty2()
End Function
