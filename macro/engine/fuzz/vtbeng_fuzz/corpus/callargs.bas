' ParamArray, named arguments, date literals, Option Compare Text, Consts.
Option Compare Text
Const Base1 = 10
Const Scaled As Long = Base1 * 3

Function Sum(first As Double, ParamArray rest()) As Double
    Dim v
    Sum = first
    For Each v In rest
        Sum = Sum + v
    Next
End Function

Function Box(w As Long, Optional h As Long = 1, Optional d As Variant) As Long
    Box = w * h
    If Not IsMissing(d) Then Box = Box * d
End Function

Sub Main()
    Const A = 2: Const B = A * Scaled
    Dim when As Date
    when = #2/29/2004 11:59:59 PM#
    Print Sum(1, 2, 4); Sum(B); Box(h:=3, w:=2); Box(2, d:=5)
    Print InStr(string1:="Hello", string2:="L"); StrComp("abc", "ABC"); "A" Like "[a-z]"
    Print Mid$(string:="abcdef", start:=B Mod 7, length:=2); when + 1 > #3/1/2004#
    Select Case "Q"
    Case "a" To "z": Print "letter"
    End Select
    Print MsgBox(prompt:="x", buttons:=4); Replace(expression:="a.b", find:=".", replace:="-")
End Sub
