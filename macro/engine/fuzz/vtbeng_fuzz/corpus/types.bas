' User Types: fields, nested records, field arrays, copies and ByRef.
Type Point
    x As Long
    y As Long
End Type

Type Shape
    name As String
    code As String * 4
    origin As Point
    sides(1 To 3) As Integer
    weight As Double
End Type

Sub Move(p As Point, dx As Long)
    p.x = p.x + dx
End Sub

Function Area(s As Shape) As Double
    Area = s.sides(1) * s.sides(2)
End Function

Sub Main()
    Dim p As Point, q As Point
    p.x = 3: p.y = 4
    q = p
    q.x = 30
    Print p.x; p.y; q.x; q.y
    Move p, 10
    Print p.x
    Dim s As Shape
    s.name = "box"
    s.code = "ABCDEFG"
    s.origin.x = 7
    s.sides(1) = 2: s.sides(2) = 5
    s.weight = 1.25
    Print s.name; " ["; s.code; "]"; s.origin.x; s.sides(2); Area(s); s.weight
    Dim pts(2) As Point
    pts(1).x = 11
    pts(2) = p
    Print pts(1).x; pts(2).x; pts(0).y
    Move pts(1), 1
    Print pts(1).x
End Sub
