' Typed Long, Integer, Byte and Double arithmetic, For loops over typed
' counters and calls with ByVal typed parameters: the values and the
' errors the language defines, at the limits of each type.
Option Explicit

Function AddL(ByVal a As Long, ByVal b As Long) As String
    On Error GoTo Failed
    Dim r As Long
    r = a + b
    AddL = CStr(r)
    Exit Function
Failed:
    AddL = "error " & Err.Number
End Function

Function SubL(ByVal a As Long, ByVal b As Long) As String
    On Error GoTo Failed
    Dim r As Long
    r = a - b
    SubL = CStr(r)
    Exit Function
Failed:
    SubL = "error " & Err.Number
End Function

Function MulL(ByVal a As Long, ByVal b As Long) As String
    On Error GoTo Failed
    Dim r As Long
    r = a * b
    MulL = CStr(r)
    Exit Function
Failed:
    MulL = "error " & Err.Number
End Function

' x + 1 and x - 1: the constant is part of the addition
Function StepL(ByVal x As Long, ByVal up As Boolean) As String
    On Error GoTo Failed
    If up Then x = x + 1 Else x = x - 1
    StepL = CStr(x)
    Exit Function
Failed:
    StepL = "error " & Err.Number & " keeps " & x
End Function

Function AddI(ByVal a As Integer, ByVal b As Integer) As String
    On Error GoTo Failed
    Dim r As Integer
    r = a + b
    AddI = CStr(r)
    Exit Function
Failed:
    AddI = "error " & Err.Number
End Function

Function MulI(ByVal a As Integer, ByVal b As Integer) As String
    On Error GoTo Failed
    Dim r As Integer
    r = a * b
    MulI = CStr(r)
    Exit Function
Failed:
    MulI = "error " & Err.Number
End Function

Function StepI(ByVal x As Integer, ByVal up As Boolean) As String
    On Error GoTo Failed
    If up Then x = x + 1 Else x = x - 1
    StepI = CStr(x)
    Exit Function
Failed:
    StepI = "error " & Err.Number & " keeps " & x
End Function

Function Half(ByVal x As Integer) As Integer
    Half = x \ 2
End Function

Function Fact(ByVal n As Long) As Long
    If n <= 1 Then
        Fact = 1
    Else
        Fact = n * Fact(n - 1)
    End If
End Function

Function Fib(ByVal n As Long) As Long
    If n < 2 Then
        Fib = n
    Else
        Fib = Fib(n - 1) + Fib(n - 2)
    End If
End Function

Function SumTo(ByVal n As Long) As Long
    If n = 0 Then Exit Function
    SumTo = n + SumTo(n - 1)
End Function

Sub IncVal(ByVal x As Long)
    x = x + 1
End Sub

Sub IncRef(ByRef x As Long)
    x = x + 1
End Sub

Sub IncDefault(x As Long)
    x = x + 1
End Sub

' Locals start afresh at each call: 0, Empty and "".
Function Fresh(ByVal k As Long) As String
    Dim n As Long, i As Integer, d As Double, b As Byte, v
    n = n + k
    i = i + 1
    d = d + 0.5
    b = b + 2
    v = v + 1
    Fresh = n & " " & i & " " & (d * 2) & " " & b & " " & v
End Function

Function FreshText(ByVal k As Long) As String
    Dim n As Long, s As String
    n = n + k
    s = s & "x"
    FreshText = n & " " & s
End Function

' A result never assigned is 0.
Function OnlyPositive(ByVal x As Long) As Long
    If x > 0 Then OnlyPositive = x
End Function

Function Twice(ByVal x As Double) As Double
    Twice = x * 2
End Function

Sub LongLimitLoop()
    Dim l As Long, n As Long
    On Error GoTo Failed
    For l = 2147483646 To 2147483647
        n = n + 1
    Next
    Print "Long loop ended without an error"
    Exit Sub
Failed:
    Print "Long loop to the limit: " & n & " rounds, error " & Err.Number & ", counter " & l
End Sub

Sub LongLowLimitLoop()
    Dim l As Long, n As Long
    On Error GoTo Failed
    For l = -2147483647 To -2147483648 Step -1
        n = n + 1
    Next
    Print "Long loop down ended without an error"
    Exit Sub
Failed:
    Print "Long loop down to the limit: " & n & " rounds, error " & Err.Number & ", counter " & l
End Sub

Sub IntegerLimitLoop()
    Dim i As Integer, n As Long
    On Error GoTo Failed
    For i = 32766 To 32767
        n = n + 1
    Next
    Print "Integer loop ended without an error"
    Exit Sub
Failed:
    Print "Integer loop to the limit: " & n & " rounds, error " & Err.Number & ", counter " & i
End Sub

Sub ByteLimitLoop()
    Dim b As Byte, n As Long
    On Error GoTo Failed
    For b = 250 To 255
        n = n + 1
    Next
    Print "Byte loop ended without an error"
    Exit Sub
Failed:
    Print "Byte loop to 255: " & n & " rounds, error " & Err.Number & ", counter " & b
End Sub

Sub Loops()
    Dim i As Long, j As Integer, d As Double, n As Long, s As String

    s = ""
    For i = 1 To 10 Step 3
        s = s & i & " "
    Next
    Print "step 3: " & s & "after " & i

    s = ""
    For i = 10 To 1 Step -4
        s = s & i & " "
    Next
    Print "step -4: " & s & "after " & i

    s = ""
    For j = -3 To 3 Step 2
        s = s & j & " "
    Next
    Print "Integer step 2: " & s & "after " & j

    s = ""
    For d = 0 To 1 Step 0.25
        s = s & (d * 4) & " "
    Next
    Print "step 0.25 (times 4): " & s & "after " & (d * 4)

    s = ""
    For d = 1 To -0.5 Step -0.5
        s = s & (d * 2) & " "
    Next
    Print "step -0.5 (times 2): " & s & "after " & (d * 2)

    s = ""
    For i = 1 To 10
        s = s & i & " "
        If i = 3 Then i = 8
    Next
    Print "counter set in the loop: " & s & "after " & i

    For i = 1 To 100
        If i * i > 50 Then Exit For
    Next
    Print "Exit For at " & i

    n = 0
    For i = 5 To 1
        n = n + 1
    Next
    Print "empty loop: " & n & " rounds, after " & i

    n = 3
    s = ""
    For i = 1 To n
        n = 10
        s = s & i & " "
    Next
    Print "limit read once: " & s

    n = 0
    For i = 1 To 3
        For j = 1 To 4
            n = n + i * j
        Next
    Next
    Print "nested: " & n & " after " & i & " " & j
End Sub

Sub Main()
    Print "Long add: " & AddL(2147483646, 1) & ", " & AddL(2147483647, 1) & ", " & AddL(-2147483647, -1) & ", " & AddL(-2147483648, -1)
    Print "Long sub: " & SubL(-2147483647, 1) & ", " & SubL(-2147483648, 1) & ", " & SubL(2147483647, -1) & ", " & SubL(0, -2147483647)
    Print "Long mul: " & MulL(65536, 32768) & ", " & MulL(-65536, 32768) & ", " & MulL(46341, 46341) & ", " & MulL(46340, 46340)
    Print "Long +1 -1: " & StepL(2147483646, True) & ", " & StepL(2147483647, True) & ", " & StepL(-2147483647, False) & ", " & StepL(-2147483648, False)
    Print "Integer add: " & AddI(32766, 1) & ", " & AddI(32767, 1) & ", " & AddI(-32768, -1) & ", " & AddI(-32767, -1)
    Print "Integer mul: " & MulI(256, 128) & ", " & MulI(-256, 128) & ", " & MulI(181, 181) & ", " & MulI(182, 181)
    Print "Integer +1 -1: " & StepI(32766, True) & ", " & StepI(32767, True) & ", " & StepI(-32768, False)

    On Error Resume Next
    Dim h As Integer
    h = Half(40000)
    Print "ByVal Integer given 40000: error " & Err.Number
    Err.Clear
    h = Half(-32768)
    Print "Half(-32768) = " & h & ", error " & Err.Number
    Dim f As Long
    f = Fact(13)
    Print "Fact(13) in a Long: error " & Err.Number
    Err.Clear
    On Error GoTo 0

    Print "Fact(12) = " & Fact(12) & ", Fib(20) = " & Fib(20) & ", SumTo(1000) = " & SumTo(1000)

    Dim a As Long
    a = 5
    IncVal a
    Print "ByVal leaves " & a
    IncRef a
    Print "ByRef makes " & a
    IncDefault a
    Print "default (ByRef) makes " & a
    IncRef (a)
    Print "a parenthesised argument is a copy: " & a

    Print "fresh locals: " & Fresh(1) & " | " & Fresh(2)
    Print "fresh text: " & FreshText(1) & " | " & FreshText(2)
    Print "result never assigned: " & OnlyPositive(5) & " " & OnlyPositive(-1)
    Print "Double parameter: " & Twice(1.25) & " " & Twice(a)

    Loops
    LongLimitLoop
    LongLowLimitLoop
    IntegerLimitLoop
    ByteLimitLoop
End Sub
