// The requests' side of the model's port (model/port.h): what the model asks
// of the application's requests goes to the dispatcher directly.
#ifndef VTWIN32_REQUESTS_MODEL_PORT_H
#define VTWIN32_REQUESTS_MODEL_PORT_H

// Installs the requests' part into the current model state.
void InstallRequestsModelPort();

#endif
