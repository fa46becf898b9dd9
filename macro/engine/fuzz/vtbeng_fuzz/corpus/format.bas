' Format patterns, dates and Split with odd arguments.
Sub Main()
    Dim d As Date, s As String, p
    d = DateSerial(2024, 3, 5) + TimeSerial(13, 5, 9)
    s = Format(1234.5, "#,##0.00;(#,##0.00);""zero""") & Format(-0.4, "0") & Format(1E+300, "0.00")
    s = s & Format(0.000123, "0.00E+00") & Format(5, "E+") & Format(5, "\") & Format(5, """") & Format(5, ";;")
    s = s & Format(d, "dddd, mmmm d yyyy hh:nn:ss AM/PM") & Format(d, "a/p ww w q y") & Format(d, "")
    s = s & DateAdd("m", 1, DateSerial(2024, 1, 31)) & DatePart("ww", d, 2) & Weekday(d, 7)
    p = Split("a,b,,c", ",", 2, 1)
    p = Split("")
    s = s & UBound(p) & UBound(Array())
End Sub
