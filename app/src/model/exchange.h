// Image data exchange through named shared memory (request 1005): the
// operations of the record in vtproto/exchange.h.
#ifndef VTWIN32_EXCHANGE_H
#define VTWIN32_EXCHANGE_H

#include "vtproto/exchange.h"
#include "vtsys/windows.h"

#include <cstdint>

// Tags: the per-area memory handle on the area's image, and the area of the
// exchange on the image.  Both hold handles, so they never reach a file.
#define EXCHANGE_TAG_MEMORY (-892)
#define EXCHANGE_TAG_AREA (-893)

// Executes the record's operation; 0 or one of the EXCHANGE_ERR_ codes.
int ExchangeImageData(ImageExchangeRecord* record);

// Request 1005: lParam is the record in this process.
LRESULT HandleImageExchangeRequest(HWND mainWindow, WPARAM code, LPARAM lParam);

// Bytes of one exchanged row of `width` pixels: what the record's depth
// promises, widened where the core's own row of the type is longer.
uint32_t ExchangeRowBytes(int bitsPerPixel, int type, int width);

// Ends every per-area exchange still open (program exit, tests).
void ReleaseAllImageExchanges();

#endif
