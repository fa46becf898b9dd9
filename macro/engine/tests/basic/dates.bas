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
End Sub
