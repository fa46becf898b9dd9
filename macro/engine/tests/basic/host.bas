' Dialogs through the host.
Sub Main()
    Dim r As Integer, s As String
    r = MsgBox("Continue?", 4, "Question")
    Print "answer"; r
    MsgBox "plain"
    s = InputBox("Name?", "Ask", "Ann")
    Print "got "; s
    DoEvents
End Sub
