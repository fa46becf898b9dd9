' Declared C functions of a module of the tests.
Declare Function BengAdd Lib "bengmod_tests" (ByVal a As Long, ByVal b As Long) As Long
Declare Function BengScale Lib "bengmod_tests" (ByVal x As Double, ByVal k As Integer) As Double
Declare Function BengSum Lib "bengmod_tests" Alias "BengSumLongs" (p As Long, ByVal n As Long) As Long
Declare Sub BengFillLongs Lib "bengmod_tests" (p As Long, ByVal n As Long)
Declare Function BengGetText Lib "bengmod_tests" (ByVal buf As String, ByVal n As Long) As Long
Declare Sub BengIncr Lib "bengmod_tests" (v As Long)
Declare Function BengNegInt Lib "bengmod_tests" (ByVal v As Integer) As Integer
Declare Function BengMovePt Lib "bengmod_tests" (p As Pt, ByVal dx As Long) As Long

Type Pt
    x As Long
    y As Long
    v As Double
    tag As String * 4
End Type

Sub Main()
    Print BengAdd(2, 40); BengScale(1.5, 3); BengNegInt(-5)
    Dim p(5) As Long, i As Integer
    For i = 0 To 5: p(i) = i + 1: Next
    Print BengSum(p(0), 6); BengSum(p(3), 3)
    BengFillLongs p(1), 2
    Print p(0); p(1); p(2); p(3)
    Dim buf As String * 10
    Print BengGetText(buf, 10); "["; Left$(buf, 6); "]"
    Dim n As Long
    n = 41
    BengIncr n
    Print n
    Dim q As Pt
    q.x = 1: q.y = 2: q.v = 1.5: q.tag = "none"
    Print BengMovePt(q, 9); q.x; q.y; q.v; q.tag
End Sub
