// The families of application requests.  Each handler answers the codes of
// its family: it returns true and sets `result` for a code it owns, false
// for any other code.
#ifndef VTWIN32_REQUEST_INTERNAL_H
#define VTWIN32_REQUEST_INTERNAL_H

#include "vtsys/windows.h"

#include <cstddef>
#include <string>

struct RequestContext {
    HWND mainWindow;
    HWND active; // the active image window, fetched once per request
};

bool HandleProgramRequest(const RequestContext& ctx, WPARAM code, LPARAM lParam, LRESULT& result);
bool HandleFileRequest(const RequestContext& ctx, WPARAM code, LPARAM lParam, LRESULT& result);
bool HandleSettingRequest(const RequestContext& ctx, WPARAM code, LPARAM lParam, LRESULT& result);
bool HandleTitleMenuRequest(const RequestContext& ctx, WPARAM code, LPARAM lParam, LRESULT& result);
bool HandleImageWindowRequest(const RequestContext& ctx, WPARAM code, LPARAM lParam, LRESULT& result);
bool HandleMacroRequest(const RequestContext& ctx, WPARAM code, LPARAM lParam, LRESULT& result);

// Copies at most size - 1 bytes of text and a terminator into the caller's
// buffer; nothing for a null buffer or a size of 0.  Returns 1 when copied.
LRESULT CopyRequestText(LPARAM buffer, const std::string& text, size_t size);
LRESULT CopyRequestText(void* buffer, const std::string& text, size_t size);

// REQ_FORMAT_TITLE on plain arguments: false when the format is too long.
bool FormatWindowTitle(const char* name, const char* format, char* output);

#endif
