' Dates as day numbers since 1899-12-30.
Sub Main()
    Dim d As Date
    d = DateSerial(2024, 2, 29)
    Print Year(d); Month(d); Day(d); Weekday(d); CDbl(d)
    Print DateSerial(2023, 13, 1) = DateSerial(2024, 1, 1)
    d = d + TimeSerial(13, 45, 30)
    Print Hour(d); Minute(d); Second(d)
    Print CStr(d)
    Print Year(Now) >= 2024
    ' A number far outside the years 100 to 9999 is no date: overflow.
    On Error Resume Next
    Print Year(1E+300)
    Print Err.Number
    Err.Clear
    Print Format(-1E+300, "yyyy mm dd")
    Print Err.Number
End Sub
