' Subs and Functions: ByVal, ByRef, Optional, recursion, Static, globals.
Option Explicit
Global Counter As Long
Const LIMIT = 3, NAME_TEXT = "proc"
Private Const TWICE = LIMIT * 2

Function Fact(ByVal n As Long) As Double
    If n <= 1 Then
        Fact = 1
        Exit Function
    End If
    Fact = n * Fact(n - 1)
End Function

Sub Bump(x As Long)
    x = x + 1
End Sub

Sub NoBump(ByVal x As Long)
    x = x + 1
End Sub

Function Greet(Optional who As String = "world", Optional punct) As String
    If IsMissing(punct) Then punct = "."
    Greet = "Hello " & who & punct
End Function

Function Tally() As Long
    Static calls As Long
    calls = calls + 1
    Tally = calls
End Function

Sub Swap(a, b)
    Dim t
    t = a: a = b: b = t
End Sub

Function SumArray(arr() As Long) As Long
    Dim i As Long
    For i = LBound(arr) To UBound(arr)
        SumArray = SumArray + arr(i)
    Next
End Function

Sub Fill(arr() As Long)
    ReDim arr(1 To 3)
    arr(1) = 5: arr(2) = 6: arr(3) = 7
End Sub

Sub Main()
    Dim v As Long, a As Variant, b As Variant
    Print Fact(10); Fact(20)
    v = 1
    Bump v
    Call Bump(v)
    NoBump v
    Print "v ="; v
    Bump (v)
    Print "parenthesised:"; v
    Print Greet(); " "; Greet("BASIC"); " "; Greet(, "!"); " "; Greet("x", "?")
    Print Tally(); Tally(); Tally()
    a = 1: b = "two"
    Swap a, b
    Print a; " "; b
    Dim nums(2) As Long
    nums(0) = 1: nums(1) = 2: nums(2) = 3
    Print SumArray(nums)
    Dim dyn() As Long
    Fill dyn
    Print SumArray(dyn); LBound(dyn); UBound(dyn)
    Counter = Counter + TWICE
    Print Counter; LIMIT; NAME_TEXT
    Print Len(Greet)
End Sub
