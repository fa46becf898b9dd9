// BASIC text shared by the macros of the AOI tests.
#pragma once

namespace aoimacro {

// Sub Fill: clears the active 160 x 120 image, fills its AOI with 77
// through a masked row access and prints how many pixels of the whole
// image hold 77 ("filled N").
inline constexpr const char* kFillSub = "Sub Fill()\r\n"
                                        " Dim h As Long, y As Integer, x As Integer, r As Long, total As Long\r\n"
                                        " Dim row(0 To 159) As Integer, whole(0 To 3) As Long\r\n"
                                        " whole(2) = 160: whole(3) = 120\r\n"
                                        " h = VtDocOpenVri(-3, 2, whole(0))\r\n"
                                        " For y = 0 To 119: r = VtDocPutLine(h, y, row(0), 0): Next y\r\n"
                                        " r = VtDocCloseVri(h)\r\n"
                                        " For x = 0 To 159: row(x) = 77: Next x\r\n"
                                        " h = VtDocOpenAoi(-3, 2)\r\n"
                                        " For y = 0 To 119\r\n"
                                        "  If VtDocPutLine(h, y, row(0), 1) <> 0 Then Exit For\r\n"
                                        " Next y\r\n"
                                        " r = VtDocCloseVri(h)\r\n"
                                        " h = VtDocOpenVri(-3, 1, whole(0))\r\n"
                                        " For y = 0 To 119\r\n"
                                        "  If VtDocGetLine(h, y, row(0)) <> 0 Then Exit For\r\n"
                                        "  For x = 0 To 159\r\n"
                                        "   If row(x) = 77 Then total = total + 1\r\n"
                                        "  Next x\r\n"
                                        " Next y\r\n"
                                        " r = VtDocCloseVri(h)\r\n"
                                        " Print \"filled \" & total\r\n"
                                        "End Sub\r\n";

} // namespace aoimacro
