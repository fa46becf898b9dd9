// The File New command: the new image dialog (262) and the image it makes.
#ifndef VTWIN32_NEWIMAGE_H
#define VTWIN32_NEWIMAGE_H

#include "vtsys/windows.h"

#define DLG_NEW_IMAGE 262

HWND NewImageCommand();
int CreateNewImage();
int RunNewImageDialog(int* width, int* height, int* type, int* resolution, int* frames);
void ShowNewImageMemory(HWND dialog);

#endif
