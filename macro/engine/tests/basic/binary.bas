' Get, Put, Seek, Loc and LOF on files opened For Binary and For Random.
Type Rec
    id As Integer
    flag As Boolean
    size As Long
    ratio As Single
    name As String * 5
    vals(1 To 2) As Byte
End Type

Function Dump(path As String) As String
    Dim f As Integer, b As Byte, k As Long, s As String
    f = FreeFile
    Open path For Binary As #f
    For k = 1 To LOF(f)
        Get #f, , b
        s = s & Right("0" & Hex(b), 2) & " "
    Next
    Close #f
    Dump = RTrim(s)
End Function

Sub Main()
    Dim path As String
    path = Environ("BASIC_SCRATCH") & "/golden_binary.bin"
    On Error Resume Next
    Kill path
    On Error GoTo 0

    ' numbers in their C layout, little-endian
    Dim i As Integer, l As Long, d As Double, sg As Single, by As Byte, bo As Boolean
    i = -2: l = 305419896: d = 1.5: sg = -0.25: by = 200: bo = True
    Open path For Binary As #1
    Put #1, , i
    Put #1, , l
    Put #1, , by
    Put #1, , bo
    Print "after numbers Seek"; Seek(1); " Loc"; Loc(1); " LOF"; LOF(1)
    Put #1, , sg
    Put #1, , d
    Close #1
    Print Dump(path)

    ' read back, by position and in sequence
    Dim i2 As Integer, l2 As Long, d2 As Double, sg2 As Single, by2 As Byte, bo2 As Boolean
    Open path For Binary As #1
    Get #1, 3, l2
    Get #1, 1, i2
    Seek #1, 7
    Get #1, , by2
    Get #1, , bo2
    Get #1, , sg2
    Get #1, , d2
    Print i2; l2; by2; bo2; sg2; d2; " Seek"; Seek(1); " EOF "; EOF(1)
    ' past the end: zero
    Get #1, 100, l2
    Print "past the end"; l2; " EOF "; EOF(1)
    Close #1

    ' strings: fixed length as its bytes, variable as its current length
    Kill path
    Dim fixed As String * 6, s As String, v As Variant
    fixed = "abc"
    s = "Hello"
    v = 513
    Open path For Binary As #1
    Put #1, , fixed
    Put #1, , s
    Put #1, , v
    Put #1, , "!"
    Put #1, , 7&
    Close #1
    Print Dump(path)
    Dim f2 As String * 6, s2 As String, v2 As Variant
    s2 = String(3, "x")
    v2 = CInt(0)
    Open path For Binary As #1
    Get #1, , f2
    Get #1, , s2
    Get #1, 12, v2
    Print "["; f2; "] ["; s2; "]"; v2; TypeName(v2)
    ' a Variant reads the type its bytes begin with
    Dim e As Variant
    Get #1, 12, e
    Print "Variant"; e; TypeName(e)
    Close #1
    ' Variant elements carry their type, strings their length
    Kill path
    Dim cell(1) As Variant, back(1) As Variant
    cell(0) = 5: cell(1) = "hi"
    Open path For Binary As #1
    Put #1, , cell
    Close #1
    Print Dump(path)
    Open path For Binary As #1
    Get #1, , back
    Print back(0); TypeName(back(0)); " "; back(1); TypeName(back(1))
    Close #1

    ' records and arrays
    Kill path
    Dim r As Rec, r2 As Rec, arr(2) As Integer, arr2(2) As Integer, k As Long
    r.id = 258: r.flag = True: r.size = -1: r.ratio = 2: r.name = "ab": r.vals(1) = 9: r.vals(2) = 10
    For k = 0 To 2: arr(k) = k + 1: Next
    Open path For Binary As #1
    Put #1, , r
    Put #1, , arr
    Put #1, , arr(1)
    Close #1
    Print Dump(path)
    Open path For Binary As #1
    Get #1, , r2
    Get #1, , arr2
    Get #1, , arr2(0)
    Close #1
    Print r2.id; r2.flag; r2.size; r2.ratio; "["; r2.name; "]"; r2.vals(1); r2.vals(2)
    Print arr2(0); arr2(1); arr2(2)

    ' Random: positions are records of Len bytes; strings carry their length
    Kill path
    Dim name As String
    Open path For Random As #1 Len = 8
    name = "one"
    Put #1, 2, name
    name = "three"
    Put #1, 1, name
    Put #1, 3, 99&
    Print "bytes"; LOF(1); " Loc"; Loc(1); " Seek"; Seek(1)
    Get #1, 2, name
    Print "["; name; "]"; Loc(1)
    Seek #1, 1
    Get #1, , name
    Print "["; name; "]"; Loc(1); Seek(1)
    On Error Resume Next
    name = "too long for a record"
    Put #1, 1, name
    Print "long record error"; Err.Number
    Err.Clear
    Get #1, 0, name
    Print "record 0 error"; Err.Number
    On Error GoTo 0
    Close #1
    Print Dump(path)

    ' Get and Put need a Binary or Random file
    Open path For Output As #1
    On Error Resume Next
    Put #1, , 1
    Print "bad mode"; Err.Number
    On Error GoTo 0
    Close #1
    Kill path
End Sub
