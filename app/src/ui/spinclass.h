// The spin control of the dialogs.
#ifndef VTWIN32_UI_SPINCLASS_H
#define VTWIN32_UI_SPINCLASS_H

// Registers the spin control class "KsSpinClass32" that dialogs use.
void LoadNIMBRASpin();

#endif
