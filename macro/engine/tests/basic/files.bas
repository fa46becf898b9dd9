' File input and output.
Sub Main()
    Dim path As String, f As Integer, line As String, n As Long, w As String
    path = Environ("BASIC_SCRATCH") & "/golden_files.txt"
    f = FreeFile
    Open path For Output As #f
    Print #f, "first line"
    Print #f, 42; "x"
    Write #f, "quoted, text", 7, True
    Close #f
    Open path For Append As #1
    Print #1, "appended"
    Close #1
    Open path For Input As #1
    Do While Not EOF(1)
        Line Input #1, line
        Print "["; line; "]"
    Loop
    Close #1
    Open path For Input As #2
    Line Input #2, line
    Line Input #2, line
    Input #2, w, n
    Print w; "|"; n
    Close #2
    Print FileLen(path) > 0; Dir(path) = "golden_files.txt"
    Kill path
    Print Dir(path) = ""
End Sub
