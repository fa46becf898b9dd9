' Arrays: bounds, several dimensions, ReDim Preserve, Erase, For Each.
Sub Main()
    Dim a(5) As Integer, b(1 To 3, 0 To 1) As Long, s(2) As String
    Dim i As Integer, j As Integer
    For i = 0 To 5: a(i) = i * i: Next
    Print a(0); a(5); LBound(a); UBound(a)
    For i = 1 To 3
        For j = 0 To 1
            b(i, j) = i * 10 + j
        Next
    Next
    Print b(1, 0); b(3, 1); UBound(b, 1); LBound(b, 2); UBound(b, 2)
    s(1) = "mid"
    Print "[" & s(0) & "][" & s(1) & "]"
    Dim d() As Double
    ReDim d(2)
    d(0) = 1.5: d(2) = 2.5
    ReDim Preserve d(4)
    Print d(0); d(2); d(4); UBound(d)
    ReDim d(1)
    Print d(0); UBound(d)
    Dim total As Long
    For Each x In a
        total = total + x
    Next
    Print "sum"; total
    Erase a
    Print a(5)
    Dim v
    v = Array(1, "two", 3)
    Print UBound(v); v(1); IsArray(v)
    Dim c() As Long
    c = Array2()
    Print c(0) + c(1)
    Dim m(1 To 2) As String * 3
    m(1) = "abcdef"
    Print "[" & m(1) & "][" & m(2) & "]"
End Sub

Function Array2() As Variant
    Dim r(1) As Long
    r(0) = 40: r(1) = 2
    Array2 = r
End Function
