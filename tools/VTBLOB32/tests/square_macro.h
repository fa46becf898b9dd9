// The image most macro tests of the Count/Size tool count: a BASIC Sub
// Square that makes a new 64 x 64 grey image the active one, black but for
// one 10 x 10 square of 200 at (20, 20)-(29, 29).
#pragma once

inline constexpr const char* kSquareSub
    = "Sub Square()\r\n"
      " Dim h As Long, y As Integer, x As Integer, r As Long, whole(0 To 3) As Long\r\n"
      " Dim row(0 To 63) As Integer\r\n"
      " r = VtWsCreate(64, 64, 72, IMC_GRAY)\r\n"
      " whole(2) = 64: whole(3) = 64\r\n"
      " h = VtDocOpenVri(-3, 2, whole(0))\r\n"
      " For y = 0 To 63\r\n"
      "  For x = 0 To 63\r\n"
      "   row(x) = 0\r\n"
      "   If x >= 20 And x <= 29 And y >= 20 And y <= 29 Then row(x) = 200\r\n"
      "  Next x\r\n"
      "  r = VtDocPutLine(h, y, row(0), 0)\r\n"
      " Next y\r\n"
      " r = VtDocCloseVri(h)\r\n"
      "End Sub\r\n";
