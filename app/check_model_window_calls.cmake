# Fails when an object of the model library calls the window layer: sends or
# posts a message, paints or invalidates a window, takes a window's or the
# screen's device context, reaches a window's menu, makes, moves, shows or
# activates a window, sets the cursor, beeps or shows a box or a dialog.  The
# model says what changed through its port (model/port.h) and the layers
# above decide what to repaint, rebuild or send.
#
# The check reads the undefined symbols of the linked archive, so that a
# macro or a wrapper header cannot hide a call.  Each name of the table must
# be an export of the system layer's library: a name that no longer exists
# fails the check instead of silently checking nothing.
#
# What the model still reads of windows (IsWindow, GetParent, GetClassName,
# GetWindowText, GetWindowLongPtr of its records), the menu objects of the
# menu model before they are set on a window, rectangle arithmetic, the
# clipboard, settings, modules and memory are not the window layer.
#
# Run as: cmake -DNM=<nm> -DMODEL=<libVTWIN32_model.a> -DSYSTEM=<libvtsys.so> -P this
cmake_policy(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/check_helpers.cmake)

set(window_layer
    # Messages
    SendMessage SendMessageTimeout SendNotifyMessage SendDlgItemMessage PostMessage PostThreadMessage
    PostQuitMessage PeekMessage GetMessage DispatchMessage TranslateMessage WaitMessage ReplyMessage
    # Painting and device contexts of windows and the screen
    InvalidateRect ValidateRect UpdateWindow RedrawWindow LockWindowUpdate GetUpdateRect BeginPaint EndPaint
    GetDC GetWindowDC ReleaseDC ScrollWindow
    # The menus of windows
    GetMenu SetMenu DrawMenuBar TrackPopupMenu TrackPopupMenuEx
    # Making, placing, showing and activating windows
    CreateWindowEx DestroyWindow ShowWindow MoveWindow SetWindowPos SetWindowPlacement BringWindowToTop
    SetWindowText EnableWindow SetFocus SetActiveWindow SetForegroundWindow SetParent FlashWindow SetCapture
    ReleaseCapture SetTimer KillTimer
    # The cursor, sounds, boxes and dialogs
    SetCursor ShowCursor SetCursorPos ClipCursor MessageBeep MessageBox MessageBoxEx DialogBox DialogBoxParam
    DialogBoxIndirect DialogBoxIndirectParam CreateDialog CreateDialogParam CreateDialogIndirect
    CreateDialogIndirectParam EndDialog)

vt_check_given(NM MODEL SYSTEM)

vt_read_with(exported ${NM} ${SYSTEM} -D --defined-only --format=posix)
set(missing "")
foreach(name ${window_layer})
  if(NOT exported MATCHES "(^|\n)${name} T ")
    list(APPEND missing ${name})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "not exported by the system layer (mend the table): ${missing}")
endif()

# "archive.a[object.o]:" (GNU nm) or "object.o:" (LLVM's) opens each
# object's list in posix format.
vt_read_with(undefined ${NM} ${MODEL} -u --format=posix)
string(REPLACE "\n" ";" lines "${undefined}")
set(object "")
set(calls "")
set(objects 0)
foreach(line ${lines})
  if(line MATCHES "([^][ /]+\\.o)\\]?:$")
    set(object ${CMAKE_MATCH_1})
    math(EXPR objects "${objects} + 1")
  elseif(line MATCHES "^([A-Za-z_][A-Za-z0-9_]*) U")
    set(symbol ${CMAKE_MATCH_1})
    if(symbol IN_LIST window_layer)
      string(REGEX REPLACE "\\.cpp\\.o$" "" source ${object})
      list(APPEND calls "${source}: ${symbol}")
    endif()
  endif()
endforeach()
if(objects EQUAL 0)
  message(FATAL_ERROR "no objects found in ${MODEL}")
endif()
if(calls)
  list(REMOVE_DUPLICATES calls)
  list(JOIN calls "\n  " text)
  message(FATAL_ERROR "the model calls the window layer:\n  ${text}")
endif()
message(STATUS "${objects} objects of the model, no window-layer call")
