' With blocks on records, nested, on array elements and on Err; LSet and RSet.
Type Inner
    v As Long
    tag As String * 4
End Type
Type Outer
    n As Long
    i As Inner
    list(1 To 3) As Double
End Type

Sub Bump(x As Long)
    x = x + 1
End Sub

Sub Main()
    Dim o As Outer, arr(2) As Outer, k As Long
    With o
        .n = 1
        With .i
            .v = 2
            RSet .tag = "ab"
        End With
        .list(2) = .n + .i.v
        Bump .n
    End With
    For k = 0 To 2
        With arr(k)
            .n = k * 2
            LSet .i.tag = "longer than four"
        End With
    Next
    On Error Resume Next
    With Err
        .Raise 5
        Print .Number; .Description
        .Clear
    End With
    Print o.n; o.i.v; o.list(2); arr(2).n; "["; arr(1).i.tag; "]"
End Sub
