' A Variant given an element of the array it holds: the element is read
' before the array goes (under the sanitizer the old order read freed
' memory).
Sub Main()
    Dim v, w, u
    v = Array(10, "twenty", 30)
    v = v(1)
    Print "v=" & v & " " & TypeName(v)
    w = Array("a" & "b", 2)
    w = w(0)
    Print "w=" & w
    u = Array(7, 8)
    u = u(1)
    Print "u=" & u & " " & TypeName(u)
End Sub
