// The user interface's side of the model's port (model/port.h): the views
// the model names, the questions it hands over shown as message boxes.
#ifndef VTWIN32_UI_MODEL_PORT_H
#define VTWIN32_UI_MODEL_PORT_H

// Installs the port into the current model state; the application does it
// first thing, the image windows' services again.
void InstallUserInterfacePort();

#endif
