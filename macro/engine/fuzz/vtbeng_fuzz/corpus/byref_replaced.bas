' A ByRef element or field stays valid when the Variant or array slot that
' holds its array or record is given another value while the reference is
' held: the writes land in the storage that was replaced.  Each case runs
' in its own Sub, so that no temporary copy keeps the storage alive.
Type Pair
    a As Long
    b As String
End Type

Dim gv As Variant
Dim gps() As Pair

Function MakeArr(n As Long) As Variant
    Dim a()
    ReDim a(n)
    MakeArr = a
End Function

Function MakeLongs(n As Long) As Variant
    Dim a() As Long
    ReDim a(n)
    MakeLongs = a
End Function

Sub ReplaceGlobal(x As Variant)
    Dim a, b, c, d, e, f
    a = 1: b = 2: c = 3: d = 4: e = 5: f = 6
    gv = 1
    x = "written through x"
    Print "held "; x
End Sub

Sub ReplaceParam(v As Variant, x As Variant)
    v = "now a string"
    x = 1234
    Print "held"; x
End Sub

Sub ReplaceLong(v As Variant, x As Long)
    v = MakeLongs(1)
    x = 77
    Print "held"; x; UBound(v)
End Sub

Sub ReplaceQuiet(v As Variant, x As Long)
    v = Empty
    x = x + 1
End Sub

Sub ReplaceRecord(s As String)
    Dim p As Pair
    p.b = "replacement"
    gps(1) = p
    s = "field written"
    Print "held "; s
End Sub

Sub ReplaceRecords(n As Long)
    Dim other(5) As Pair
    gps = other
    n = 55
    Print "held"; n
End Sub

Sub Nested(x As Variant)
    ReplaceGlobal x
    x = "again"
    Print "nested "; x
End Sub

Sub ReplaceAndFail(v As Variant, x As Variant)
    v = Empty
    x = 5
    Err.Raise 1000
End Sub

Sub HandleThenWrite(v As Variant, x As Variant)
    On Error Resume Next
    v = Empty
    Err.Raise 5
    x = "still valid"
    Print "after a handled error "; x; Err.Number
End Sub

Sub CaseErrors()
    Dim v As Variant, k As Long
    v = MakeArr(2)
    HandleThenWrite v, v(1)
    On Error Resume Next
    For k = 1 To 3
        v = MakeArr(2)
        ReplaceAndFail v, v(1)
        Print "error"; Err.Number; IsEmpty(v)
        Err.Clear
    Next
End Sub

Sub CaseGlobal()
    gv = MakeArr(3)
    ReplaceGlobal gv(1)
    Print "after"; gv
End Sub

Sub CaseParam()
    Dim v As Variant
    v = MakeArr(3)
    ReplaceParam v, v(2)
    Print "after "; v
End Sub

Sub CaseLong()
    Dim v As Variant
    v = MakeLongs(3)
    ReplaceLong v, v(1)
    Print "after"; UBound(v); v(1)
End Sub

Sub CaseNested()
    gv = MakeArr(2)
    Nested gv(2)
    Print "after"; gv
End Sub

Sub CaseLoop()
    ' many calls each hold and drop a reference
    Dim v As Variant, k As Long
    For k = 1 To 1000
        v = MakeLongs(3)
        ReplaceQuiet v, v(1)
    Next
    Print "loop done"
End Sub

Sub Main()
    CaseGlobal
    CaseParam
    CaseLong
    CaseNested
    CaseLoop
    CaseErrors
    ReDim gps(3)
    gps(1).b = "start"
    ReplaceRecord gps(1).b
    Print "after "; gps(1).b
    ReplaceRecords gps(2).a
    Print "after"; gps(2).a; UBound(gps)
End Sub
