' The Mid statement replaces characters of a String variable in place; the
' variable keeps its length.
Type Holder
    s As String
    fixed As String * 4
End Type

Dim gs As String

Sub Change(t As String)
    Mid(t, 1, 1) = "J"
End Sub

Sub Main()
    Dim s As String
    s = "The dog jumps"
    Mid(s, 5, 3) = "fox"
    Print s
    Mid(s, 5) = "cow jumped over"
    Print s
    Mid$(s, 1, 2) = "XYZ"
    Print s
    Mid(s, 13, 10) = "!?"
    Print s
    Mid(s, 2, 0) = "zzz"
    Print s

    Dim v As Variant
    v = "abcdef"
    Mid(v, 3) = "__"
    Print v

    Dim h As Holder, words(2) As String
    h.s = "hello"
    h.fixed = "ab"
    Mid(h.s, 2) = "EL"
    Mid(h.fixed, 3) = "cdef"
    Print h.s; "|"; h.fixed; "|"
    words(1) = "wood"
    Mid(words(1), 1) = "g"
    Print words(1)
    gs = "jack"
    Change gs
    Print gs

    On Error Resume Next
    s = "abc"
    Mid(s, 4) = "x"
    Print "start past the end"; Err.Number; s
    Err.Clear
    Mid(s, 0) = "x"
    Print "start 0"; Err.Number; s
    Err.Clear
    Mid(s, 1, -1) = "x"
    Print "negative length"; Err.Number; s
    Err.Clear
    s = ""
    Mid(s, 1) = "x"
    Print "empty"; Err.Number; "["; s; "]"
End Sub
